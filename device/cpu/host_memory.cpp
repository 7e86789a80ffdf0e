/*
 * Reports the host's available and total physical memory in bytes, and gives the kernel paging
 * hints for a range. Platform and madvise flags pick each body at compile time; without the flag a
 * hint does nothing. The result of madvise is dropped, so callers can't tell whether a hint took
 * effect.
 */
#include "device/cpu/host_memory.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include <fstream>
#include <string>
#endif

namespace standin {

#if defined(_WIN32)

HostMemory QueryHostMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatusEx(&status);
  return {static_cast<std::size_t>(status.ullAvailPhys),
          static_cast<std::size_t>(status.ullTotalPhys)};
}

#else

HostMemory QueryHostMemory() {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t total = static_cast<std::size_t>(sysconf(_SC_PHYS_PAGES)) * page;
  // MemAvailable counts reclaimable cache as available, as a user expects.
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::size_t kib = 0;
  std::string unit;
  // Stops at the first line that isn't name, number and unit; with no MemAvailable by then, the
  // free page count below serves instead.
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") return {kib * 1024, total};
  }
  return {static_cast<std::size_t>(sysconf(_SC_AVPHYS_PAGES)) * page, total};
}

#endif

#if defined(_WIN32) || !defined(MADV_POPULATE_WRITE)

void CommitPages(PageRange) {}

#else

void CommitPages(PageRange range) {
  if (range.bytes == 0) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // madvise rejects an unaligned start, so it rounds down to its page; the kernel rounds the
  // length up.
  const auto begin = reinterpret_cast<std::uintptr_t>(range.pointer) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(range.pointer) + range.bytes;
  static_cast<void>(madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE));
}

#endif

#if defined(_WIN32) || !defined(MADV_HUGEPAGE)

void AdviseHugePages(void*, std::size_t) {}

#else

void AdviseHugePages(void* pointer, std::size_t bytes) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  // Rounds inward, to whole huge pages inside the block: 4 MiB starting at 3 MiB gives 4 to 6 MiB.
  const auto begin = (reinterpret_cast<std::uintptr_t>(pointer) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(pointer) + bytes) & ~(kHugePage - 1);
  // In a small block end can fall below begin, and the unsigned length would wrap.
  if (end > begin)
    static_cast<void>(madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE));
}

#endif

}  // namespace standin

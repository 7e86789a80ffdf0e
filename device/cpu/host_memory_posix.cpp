/*
 * Answers the memory and cache queries through sysconf and /proc/meminfo, and passes the two page
 * hints to madvise. Each hint compiles to an empty function where the system headers lack its
 * flag, and madvise's result is dropped, so a caller cannot tell whether a hint took effect.
 */
#include "device/cpu/host_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace standin {

HostMemory QueryHostMemory() {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t total = static_cast<std::size_t>(sysconf(_SC_PHYS_PAGES)) * page;
  // MemAvailable counts reclaimable cache as available, as a user expects.
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::size_t kib = 0;
  std::string unit;
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") return {kib * 1024, total};
  }
  // Reached when the file cannot be read or no MemAvailable entry is found. This count leaves out
  // reclaimable cache.
  return {static_cast<std::size_t>(sysconf(_SC_AVPHYS_PAGES)) * page, total};
}

std::size_t LastLevelCacheBytes() {
  long size = sysconf(_SC_LEVEL3_CACHE_SIZE);
  if (size <= 0) size = sysconf(_SC_LEVEL2_CACHE_SIZE);
  return size > 0 ? static_cast<std::size_t>(size) : 0;
}

#if !defined(MADV_POPULATE_WRITE)

void CommitPages(PageRange) {}

#else

void CommitPages(PageRange range) {
  if (range.bytes == 0) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // madvise wants a page-aligned start, so round down: with 4 KiB pages, 0x12345 becomes 0x12000.
  const auto begin = reinterpret_cast<std::uintptr_t>(range.pointer) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(range.pointer) + range.bytes;
  static_cast<void>(madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE));
}

#endif

#if !defined(MADV_HUGEPAGE)

void AdviseHugePages(void*, std::size_t) {}

#else

void AdviseHugePages(void* pointer, std::size_t bytes) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  // Rounds inward, so memory outside the block is never advised: 5 MiB starting at 1 MiB gives 2
  // to 6 MiB.
  const auto begin = (reinterpret_cast<std::uintptr_t>(pointer) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(pointer) + bytes) & ~(kHugePage - 1);
  if (end > begin)
    static_cast<void>(madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE));
}

#endif

}  // namespace standin

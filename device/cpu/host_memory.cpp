#include "device/cpu/host_memory.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>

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
  while (meminfo >> key >> kib >> unit) {
    if (key == "MemAvailable:") return {kib * 1024, total};
  }
  return {static_cast<std::size_t>(sysconf(_SC_AVPHYS_PAGES)) * page, total};
}

#endif

}  // namespace standin

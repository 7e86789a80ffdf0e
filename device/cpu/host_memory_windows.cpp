#include "device/cpu/host_memory.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace standin {

HostMemory QueryHostMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return {0, 0};
  // Windows charges an allocation's whole size to the commit limit when it
  // is made, touched or not, where Linux only counts the pages written: a
  // budget of free physical memory could fail to allocate.
  return {static_cast<std::size_t>(std::min(status.ullAvailPhys, status.ullAvailPageFile)),
          static_cast<std::size_t>(status.ullTotalPhys)};
}

std::size_t LastLevelCacheBytes() {
  DWORD bytes = 0;
  GetLogicalProcessorInformation(nullptr, &bytes);
  std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries(
      bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
  if (entries.empty() || !GetLogicalProcessorInformation(entries.data(), &bytes)) return 0;
  BYTE level = 0;
  std::size_t size = 0;
  for (const SYSTEM_LOGICAL_PROCESSOR_INFORMATION& entry : entries) {
    if (entry.Relationship != RelationCache || entry.Cache.Level < level) continue;
    if (entry.Cache.Level > level) size = 0;
    level = entry.Cache.Level;
    size = std::max<std::size_t>(size, entry.Cache.Size);
  }
  return size;
}

// No-ops: Windows has no call that faults fresh pages in without writing
// them, and its large pages need a privilege (lock pages in memory) that a
// user seldom holds.
void CommitPages(PageRange) {}

void AdviseHugePages(void*, std::size_t) {}

}  // namespace standin

// What the machine's memory looks like, for the stand-in's memory query.
#pragma once

#include <cstddef>

namespace standin {

struct HostMemory {
  std::size_t available_bytes;
  std::size_t total_bytes;
};

// Memory a new allocation can have. Where memory is committed when it is
// allocated (Windows), no more than the system can still commit.
HostMemory QueryHostMemory();

// The last-level cache's size in bytes; 0 when the system does not say.
std::size_t LastLevelCacheBytes();

// Asks the system to back the whole 2 MiB pages inside the block with huge
// pages; only a hint, ignored where there are none.
void AdviseHugePages(void* pointer, std::size_t bytes);

// Memory that a launch is about to write.
struct PageRange {
  void* pointer = nullptr;
  std::size_t bytes = 0;
};

// Faults in every page of the range, writable, without changing its
// contents; only a hint, nothing happens where the system cannot.
void CommitPages(PageRange range);

}  // namespace standin

// What the machine's memory looks like, for the stand-in's memory query.
#pragma once

#include <cstddef>

namespace standin {

struct HostMemory {
  std::size_t available_bytes;
  std::size_t total_bytes;
};

HostMemory QueryHostMemory();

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

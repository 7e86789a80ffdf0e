// The machine's memory as the stand-in's device memory: what it looks like,
// for the memory query, and the blocks that allocations get.
#pragma once

#include <cstddef>

namespace standin {

struct HostMemory {
  std::size_t available_bytes;
  std::size_t total_bytes;
};

HostMemory QueryHostMemory();

// `bytes` bytes that std::free releases, nullptr when there are none. Large
// blocks are aligned to and backed by huge pages where the system offers
// them, as a GPU backs its memory with large pages: kernels that read a
// frontier or a hash table at random then miss the TLB far less often.
void* AllocateHostBlock(std::size_t bytes);

}  // namespace standin

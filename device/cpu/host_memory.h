// What the machine's memory looks like, for the stand-in's memory query.
#pragma once

#include <cstddef>

namespace standin {

struct HostMemory {
  std::size_t available_bytes;
  std::size_t total_bytes;
};

HostMemory QueryHostMemory();

}  // namespace standin

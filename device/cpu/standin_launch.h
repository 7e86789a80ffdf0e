// Kernel execution on the CPU: a pool of worker threads runs the blocks of a
// grid, and within a block the GPU threads run one after another on the
// worker. A block whose threads meet at __syncthreads() is switched to
// fibers on the spot, so the threads of that block really wait for each
// other, while kernels without a barrier pay nothing for it.
#pragma once

#include "device/cpu/host_memory.h"
#include "device/runtime.h"

namespace standin {

// Runs every thread of every block of the grid before it returns.
//
// `writes` is memory the grid writes (may be empty). While the grid runs, one
// worker faults those pages in, ahead of the kernel's writes, instead of
// running blocks: a page fault costs about as much as filling the page, and a
// kernel whose threads claim rows from one counter writes no faster on two
// cores than on one (they only trade cache lines).
void RunGrid(const gpu::KernelCall& call, gpu::Dim3 grid, gpu::Dim3 block, PageRange writes);

// Number of worker threads a launch spreads its blocks over.
unsigned WorkerCount();

// Sets that number before the first launch; false once launches have fixed
// another one, or for 0.
bool SetWorkerCount(unsigned threads);

}  // namespace standin

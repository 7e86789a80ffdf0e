// The runtime interface over the CUDA runtime.
#include <cuda_runtime_api.h>

#include "device/runtime.h"

namespace gpu {
namespace {

// Event is declared in device/runtime.h but has no definition there; its pointer only carries the
// CUDA handle, and this cast undoes the one in EventCreate.
cudaEvent_t Native(Event* event) { return reinterpret_cast<cudaEvent_t>(event); }

}  // namespace

// Error holds cudaError_t values unchanged, so casting back is enough and kSuccess matches
// cudaSuccess.
const char* ErrorString(Error error) { return cudaGetErrorString(static_cast<cudaError_t>(error)); }

Error MemGetInfo(std::size_t* free_bytes, std::size_t* total_bytes) {
  return cudaMemGetInfo(free_bytes, total_bytes);
}

Error Malloc(void** pointer, std::size_t bytes) { return cudaMalloc(pointer, bytes); }

Error MallocManaged(void** pointer, std::size_t bytes) {
  return cudaMallocManaged(pointer, bytes, cudaMemAttachGlobal);
}

Error Memset(void* pointer, int value, std::size_t bytes) {
  return cudaMemset(pointer, value, bytes);
}

Error Free(void* pointer) { return cudaFree(pointer); }

Error CopyToHost(void* host_destination, const void* device_source, std::size_t bytes) {
  return cudaMemcpy(host_destination, device_source, bytes, cudaMemcpyDeviceToHost);
}

Error CopyToDevice(void* device_destination, const void* host_source, std::size_t bytes) {
  return cudaMemcpy(device_destination, host_source, bytes, cudaMemcpyHostToDevice);
}

Error CopyToSymbol(const void* symbol, const void* host_source, std::size_t bytes) {
  // The offset of 0 makes the copy start at the variable's first byte.
  return cudaMemcpyToSymbol(symbol, host_source, bytes, 0, cudaMemcpyHostToDevice);
}

Error DeviceSynchronize() { return cudaDeviceSynchronize(); }

Error EventCreate(Event** event) {
  // Starts as null because the handle is passed on to the caller even when creation fails.
  cudaEvent_t native = nullptr;
  const cudaError_t error = cudaEventCreate(&native);
  *event = reinterpret_cast<Event*>(native);
  return error;
}

// Stream 0 is the default stream, the one LaunchKernel uses, so the event completes after the
// kernels launched before it.
Error EventRecord(Event* event) { return cudaEventRecord(Native(event), 0); }

Error EventSynchronize(Event* event) { return cudaEventSynchronize(Native(event)); }

// Both events must have been recorded and have completed, or CUDA returns an error instead of a
// time.
Error EventElapsedMs(float* milliseconds, Event* start, Event* stop) {
  return cudaEventElapsedTime(milliseconds, Native(start), Native(stop));
}

Error EventDestroy(Event* event) { return cudaEventDestroy(Native(event)); }

Error SetDevice(unsigned device) { return cudaSetDevice(static_cast<int>(device)); }

Error GetCacheBytes(std::size_t* bytes) {
  int device = 0, size = 0;
  Error error = cudaGetDevice(&device);
  // Asked only once the device is known. A failed query or a size that isn't positive yields 0
  // bytes, the interface's "unknown".
  if (error == kSuccess) error = cudaDeviceGetAttribute(&size, cudaDevAttrL2CacheSize, device);
  *bytes = error == kSuccess && size > 0 ? static_cast<std::size_t>(size) : 0;
  return error;
}

Error GetDeviceCount(unsigned* count) {
  int devices = 0;
  // On failure the count is 0 and the error is still returned, so a machine without a GPU reports
  // both.
  const Error error = cudaGetDeviceCount(&devices);
  *count = error == kSuccess ? static_cast<unsigned>(devices) : 0;
  return error;
}

// Reports success, so callers that check each call run unchanged on CUDA.
Error SetWorkerThreads(unsigned) { return kSuccess; }

Error AdviseRandomAccess(void*, std::size_t) { return kSuccess; }

Error AdviseNextLaunchWrites(void*, std::size_t) { return kSuccess; }

Error GetLastError() { return cudaGetLastError(); }

// CUDA finds the kernel by `entry`, so `invoke` goes unused. The argument pointers lead into
// Launch's local tuple; the runtime copies the values before returning, so the kernel may outlive
// that tuple.
void LaunchKernel(const KernelCall& call, Dim3 grid, Dim3 block) {
  // A refused configuration is also recorded as the thread's last error,
  // which is where callers look for it, as after a <<<...>>> launch.
  (void)cudaLaunchKernel(call.entry, dim3(grid.x, grid.y, grid.z), dim3(block.x, block.y, block.z),
                         call.arguments, 0, nullptr);
}

}  // namespace gpu

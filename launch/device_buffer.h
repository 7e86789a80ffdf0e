// A device allocation that frees itself: every device buffer of both
// programs is one.
#pragma once

#include <cstddef>
#include <utility>

#include "device/runtime.h"
#include "launch/device_error.h"

// Where a buffer lives: device memory, or managed memory the host also
// reads and writes directly.
enum class DeviceMemory { Device, Managed };

template <class T>
class DeviceBuffer {
 public:
  DeviceBuffer() = default;
  // `count` items, uncleared; a failure throws "<step>: <runtime string>".
  DeviceBuffer(std::size_t count, const char* step, DeviceMemory memory = DeviceMemory::Device)
      : count_(count) {
    void* raw = nullptr;
    const std::size_t bytes = count * sizeof(T);
    CheckDevice(memory == DeviceMemory::Managed ? gpu::MallocManaged(&raw, bytes)
                                                : gpu::Malloc(&raw, bytes),
                step);
    data_ = static_cast<T*>(raw);
  }
  DeviceBuffer(DeviceBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), count_(std::exchange(other.count_, 0)) {}
  // Releases what this buffer held before taking the other's.
  DeviceBuffer& operator=(DeviceBuffer&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = std::exchange(other.data_, nullptr);
      count_ = std::exchange(other.count_, 0);
    }
    return *this;
  }
  DeviceBuffer(const DeviceBuffer&) = delete;
  DeviceBuffer& operator=(const DeviceBuffer&) = delete;
  ~DeviceBuffer() { Release(); }

  T* data() const { return data_; }
  std::size_t size() const { return count_; }

  // Frees the allocation, ignoring the result, and holds none.
  void Release() {
    if (data_ != nullptr) static_cast<void>(gpu::Free(data_));
    data_ = nullptr;
    count_ = 0;
  }

 private:
  T* data_ = nullptr;
  std::size_t count_ = 0;
};

// A device allocation that frees itself: the buffers of a run that are not
// the benchmark's pool.
#pragma once

#include <cstddef>
#include <utility>

#include "device/runtime.h"
#include "launch/device_error.h"

template <class T>
class DeviceBuffer {
 public:
  DeviceBuffer() = default;
  // `count` items, uncleared; a failure throws "<step>: <runtime string>".
  DeviceBuffer(std::size_t count, const char* step) : count_(count) {
    void* raw = nullptr;
    CheckDevice(gpu::Malloc(&raw, count * sizeof(T)), step);
    data_ = static_cast<T*>(raw);
  }
  DeviceBuffer(DeviceBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), count_(std::exchange(other.count_, 0)) {}
  DeviceBuffer& operator=(DeviceBuffer&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(count_, other.count_);
    return *this;
  }
  DeviceBuffer(const DeviceBuffer&) = delete;
  DeviceBuffer& operator=(const DeviceBuffer&) = delete;
  ~DeviceBuffer() {
    if (data_ != nullptr) static_cast<void>(gpu::Free(data_));
  }

  T* data() const { return data_; }
  std::size_t size() const { return count_; }

 private:
  T* data_ = nullptr;
  std::size_t count_ = 0;
};

// Minimal cooperative fibers for the stand-in's block barrier. The only
// system-specific part of the stand-in's execution model.
#pragma once

#include <cstddef>
#include <memory>

namespace standin {

class Fiber {
 public:
  struct Context;  // defined by the implementation

  Fiber();
  ~Fiber();
  Fiber(const Fiber&) = delete;
  Fiber& operator=(const Fiber&) = delete;

  // Prepares the fiber to run entry() on its own stack at the next SwitchTo.
  // entry runs as scheduler code (fiber_sanitizers.h) and must never return:
  // it ends with ExitTo.
  void Reset(void (*entry)(), std::size_t stack_bytes);

  // Saves the running context into `from` and resumes `to`.
  static void SwitchTo(Fiber& from, Fiber& to);

  // Resumes `to` from a fiber whose entry is done and that never resumes.
  // Called from scheduler code (fiber_sanitizers.h), which ends here.
  [[noreturn]] static void ExitTo(Fiber& from, Fiber& to);

 private:
  static void Start();

  std::unique_ptr<Context> context_;
};

}  // namespace standin

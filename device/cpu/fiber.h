// Minimal cooperative fibers for the stand-in's block barrier. The only
// system-specific part of the stand-in's execution model.
#pragma once

#include <cstddef>
#include <memory>

namespace standin {

class Fiber {
 public:
  Fiber();
  ~Fiber();
  Fiber(const Fiber&) = delete;
  Fiber& operator=(const Fiber&) = delete;

  // Prepares the fiber to run entry() on its own stack at the next SwitchTo.
  // entry must never return: it ends by switching to another fiber.
  void Reset(void (*entry)(), std::size_t stack_bytes);

  // Saves the running context into `from` and resumes `to`.
  static void SwitchTo(Fiber& from, Fiber& to);

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace standin

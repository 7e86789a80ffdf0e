// Fibers on the Windows fiber API. A Windows fiber cannot be restarted, so
// Reset replaces it with a new one; a context that was never Reset stands
// for the thread's own stack, which becomes a fiber at its first switch.
#include <windows.h>

#include <cstdlib>
#include <new>

#include "device/cpu/fiber.h"
#include "device/cpu/fiber_sanitizers.h"

namespace standin {

struct Fiber::Context {
  void* fiber = nullptr;
  bool owned = false;  // made by Reset, so deleted with it
  void (*entry)() = nullptr;
};

namespace {

thread_local Fiber::Context* entered_context = nullptr;

void Release(Fiber::Context& c) {
  if (c.owned) DeleteFiber(c.fiber);
  c.fiber = nullptr;
  c.owned = false;
}

// The running fiber, converting the thread on its first switch.
void* RunningFiber() {
  if (IsThreadAFiber()) return GetCurrentFiber();
  void* fiber = ConvertThreadToFiberEx(nullptr, FIBER_FLAG_FLOAT_SWITCH);
  if (fiber == nullptr) throw std::bad_alloc();
  return fiber;
}

}  // namespace

Fiber::Fiber() : context_(std::make_unique<Context>()) {}

Fiber::~Fiber() { Release(*context_); }

void Fiber::Reset(void (*entry)(), std::size_t stack_bytes) {
  Context& c = *context_;
  Release(c);
  // The stack is reserved, and committed page by page as it grows.
  c.fiber = CreateFiberEx(
      0, stack_bytes, FIBER_FLAG_FLOAT_SWITCH, [](void*) { Fiber::Start(); }, nullptr);
  if (c.fiber == nullptr) throw std::bad_alloc();
  c.owned = true;
  c.entry = entry;
}

void Fiber::Start() {
  sanitizers::BeginSchedulerCode();
  entered_context->entry();
}

void Fiber::SwitchTo(Fiber& from, Fiber& to) {
  Context& f = *from.context_;
  if (!f.owned) f.fiber = RunningFiber();
  entered_context = to.context_.get();
  SwitchToFiber(to.context_->fiber);
}

void Fiber::ExitTo(Fiber& from, Fiber& to) {
  SwitchTo(from, to);
  std::abort();  // nothing resumes a fiber whose entry is done
}

}  // namespace standin

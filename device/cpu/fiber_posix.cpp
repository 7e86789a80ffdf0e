#include <ucontext.h>

#include <cstdlib>
#include <new>

#include "device/cpu/fiber.h"

namespace standin {

struct Fiber::Context {
  ucontext_t context{};
  void* stack = nullptr;
  std::size_t stack_bytes = 0;
};

Fiber::Fiber() : context_(std::make_unique<Context>()) {}

Fiber::~Fiber() { std::free(context_->stack); }

void Fiber::Reset(void (*entry)(), std::size_t stack_bytes) {
  Context& c = *context_;
  if (c.stack_bytes < stack_bytes) {
    std::free(c.stack);
    // Untouched stack pages are never made resident.
    c.stack = std::malloc(stack_bytes);
    if (c.stack == nullptr) throw std::bad_alloc();
    c.stack_bytes = stack_bytes;
  }
  getcontext(&c.context);
  c.context.uc_stack.ss_sp = c.stack;
  c.context.uc_stack.ss_size = c.stack_bytes;
  c.context.uc_link = nullptr;
  makecontext(&c.context, entry, 0);
}

void Fiber::SwitchTo(Fiber& from, Fiber& to) {
  swapcontext(&from.context_->context, &to.context_->context);
}

}  // namespace standin

#include <ucontext.h>

#include <cstdlib>
#include <new>

#include "device/cpu/fiber.h"
#include "device/cpu/fiber_sanitizers.h"

#if STANDIN_ASAN
#include <dlfcn.h>
#endif

namespace standin {

struct Fiber::Context {
  ucontext_t context{};
  void* stack = nullptr;
  std::size_t stack_bytes = 0;
  void (*entry)() = nullptr;
  sanitizers::ContextState sanitizer;
};

namespace {

// The contexts of the last switch on this worker, for the one it lands in.
thread_local Fiber::Context* left_context = nullptr;
thread_local Fiber::Context* entered_context = nullptr;

#if STANDIN_ASAN
// ASan's swapcontext wrapper warns on every program that switches stacks,
// however well annotated; the C library's own is all the switch needs.
int SwapContext(ucontext_t* save, const ucontext_t* resume) {
  using Function = int (*)(ucontext_t*, const ucontext_t*);
  static const auto real = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "swapcontext"));
  return real(save, resume);
}
#else
int SwapContext(ucontext_t* save, const ucontext_t* resume) { return swapcontext(save, resume); }
#endif

}  // namespace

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
  c.entry = entry;
  c.sanitizer.SetStack(c.stack, c.stack_bytes);
  getcontext(&c.context);
  c.context.uc_stack.ss_sp = c.stack;
  c.context.uc_stack.ss_size = c.stack_bytes;
  c.context.uc_link = nullptr;
  makecontext(&c.context, &Fiber::Start, 0);
}

void Fiber::Start() {
  sanitizers::BeginSchedulerCode();
  sanitizers::AfterSwitch(nullptr, left_context->sanitizer);
  entered_context->entry();
}

void Fiber::SwitchTo(Fiber& from, Fiber& to) {
  Context& f = *from.context_;
  Context& t = *to.context_;
  left_context = &f;
  entered_context = &t;
  sanitizers::BeforeSwitch(f.sanitizer, t.sanitizer);
  SwapContext(&f.context, &t.context);
  sanitizers::AfterSwitch(&f.sanitizer, left_context->sanitizer);
}

void Fiber::ExitTo(Fiber& from, Fiber& to) {
  Context& t = *to.context_;
  left_context = from.context_.get();
  entered_context = &t;
  ucontext_t* const resume = &t.context;
  sanitizers::BeforeExit(t.sanitizer);
  setcontext(resume);
  std::abort();  // setcontext returns only when it fails
}

}  // namespace standin

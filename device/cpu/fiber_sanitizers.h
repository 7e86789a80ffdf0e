// What AddressSanitizer and ThreadSanitizer must be told about the
// stand-in's execution model; every function here is an empty inline
// without them.
//
// ASan keeps one stack per OS thread: each swapcontext is announced with the
// stack it lands on, so that ASan checks the fiber stacks too.
//
// TSan keeps one thread per OS thread, while a worker runs every GPU thread
// of its block in turn. Each GPU thread is a TSan fiber with a stack of its
// own, whether or not its block reaches a barrier, and synchronises only
// where a GPU thread does: with the launch at its start, with the block barrier, and with the
// end of its block. The scheduler code between GPU threads runs under
// whichever of them ran last and touches state shared by all of them, so
// TSan ignores its memory accesses ("scheduler code" below). Blocks that one
// worker runs in turn are ordered, as they really are; races between blocks
// show up between workers.
#pragma once

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STANDIN_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define STANDIN_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define STANDIN_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define STANDIN_TSAN 1
#endif

#if STANDIN_ASAN
#include <sanitizer/common_interface_defs.h>
#endif
#if STANDIN_TSAN
#include <sanitizer/tsan_interface.h>

extern "C" {
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
void AnnotateIgnoreSyncBegin(const char* file, int line);
void AnnotateIgnoreSyncEnd(const char* file, int line);
}
#endif

namespace standin::sanitizers {

// Marks scheduler code on the running thread: its memory accesses are not
// checked (nor are allocations and frees made in it).
inline void BeginSchedulerCode() {
#if STANDIN_TSAN
  __tsan_ignore_thread_begin();
#endif
}
inline void EndSchedulerCode() {
#if STANDIN_TSAN
  __tsan_ignore_thread_end();
#endif
}

struct SchedulerCode {
  SchedulerCode() { BeginSchedulerCode(); }
  ~SchedulerCode() { EndSchedulerCode(); }
  SchedulerCode(const SchedulerCode&) = delete;
  SchedulerCode& operator=(const SchedulerCode&) = delete;
};

// An address to synchronise on: a release happens before every later
// acquire of the same point.
struct SyncPoint {
  void Release() {
#if STANDIN_TSAN
    __tsan_release(this);
#endif
  }
  void Acquire() {
#if STANDIN_TSAN
    __tsan_acquire(this);
#endif
  }
};

// A TSan thread (fiber); null without TSan.
using TsanThread = void*;

inline TsanThread CurrentTsanThread() {
#if STANDIN_TSAN
  return __tsan_get_current_fiber();
#else
  return nullptr;
#endif
}

// A new thread that owes nothing to the one creating it: TSan would
// otherwise order it after everything its creator did so far.
inline TsanThread CreateTsanThread() {
#if STANDIN_TSAN
  AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
  TsanThread thread = __tsan_create_fiber(0);
  AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
  return thread;
#else
  return nullptr;
#endif
}

inline void DestroyTsanThread([[maybe_unused]] TsanThread thread) {
#if STANDIN_TSAN
  if (thread != nullptr) __tsan_destroy_fiber(thread);
#endif
}

// The functions that switch TSan threads are always inlined: TSan keeps a
// call stack per thread, and a call that enters under one thread and
// returns under another would unbalance both.

// Makes `thread` the running one, with no synchronisation between the two.
[[gnu::always_inline]] inline void SwitchTsanThread([[maybe_unused]] TsanThread thread) {
#if STANDIN_TSAN
  __tsan_switch_to_fiber(thread, __tsan_switch_to_fiber_no_sync);
#endif
}

// Under TSan every GPU thread needs a stack of its own: threads that ran in
// turn on the worker's stack would reuse each other's stack slots, which
// TSan would take for races.
#if STANDIN_TSAN
inline constexpr bool kStackPerGpuThread = true;
#else
inline constexpr bool kStackPerGpuThread = false;
#endif

// One execution context (a fiber, or a worker's own stack) as the sanitizers
// see it. A worker's own stack and its TSan thread are learnt when the
// context is left.
struct ContextState {
#if STANDIN_ASAN
  const void* stack_bottom = nullptr;
  std::size_t stack_bytes = 0;
  void* fake_stack = nullptr;
#endif
#if STANDIN_TSAN
  TsanThread thread = nullptr;
  bool owns_thread = false;
#endif

  // Gives a fiber its stack and, the first time, a TSan thread of its own.
  void SetStack([[maybe_unused]] const void* bottom, [[maybe_unused]] std::size_t bytes) {
#if STANDIN_ASAN
    stack_bottom = bottom;
    stack_bytes = bytes;
#endif
#if STANDIN_TSAN
    if (!owns_thread) {
      thread = CreateTsanThread();
      owns_thread = true;
    }
#endif
  }

  ~ContextState() {
#if STANDIN_TSAN
    if (owns_thread) DestroyTsanThread(thread);
#endif
  }
};

// Right before swapcontext from `from` to `to`, where `from` resumes later.
[[gnu::always_inline]] inline void BeforeSwitch([[maybe_unused]] ContextState& from,
                                                [[maybe_unused]] const ContextState& to) {
#if STANDIN_TSAN
  from.thread = CurrentTsanThread();
  SwitchTsanThread(to.thread);
#endif
#if STANDIN_ASAN
  __sanitizer_start_switch_fiber(&from.fake_stack, to.stack_bottom, to.stack_bytes);
#endif
}

// Right before swapcontext to `to` from a context that never resumes, from
// scheduler code, which ends here: nothing instrumented may run between this
// call and the switch.
[[gnu::always_inline]] inline void BeforeExit([[maybe_unused]] const ContextState& to) {
#if STANDIN_TSAN
  const TsanThread next = to.thread;
  EndSchedulerCode();
  SwitchTsanThread(next);
#endif
#if STANDIN_ASAN
  __sanitizer_start_switch_fiber(nullptr, to.stack_bottom, to.stack_bytes);
#endif
}

// First thing in the context a switch lands in: `resumed` is that context
// (null on a fiber's first run), `left` the one the switch came from.
inline void AfterSwitch([[maybe_unused]] ContextState* resumed,
                        [[maybe_unused]] ContextState& left) {
#if STANDIN_ASAN
  __sanitizer_finish_switch_fiber(resumed != nullptr ? resumed->fake_stack : nullptr,
                                  &left.stack_bottom, &left.stack_bytes);
#endif
}

}  // namespace standin::sanitizers

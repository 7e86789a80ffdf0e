#include "device/cpu/standin_launch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "device/cpu/fiber.h"
#include "device/cpu/fiber_sanitizers.h"
#include "device/cpu/standin_facilities.h"

namespace standin {

thread_local ThreadCoordinates current_thread;

namespace {

// Generator frames are far larger on the CPU than the few KB a GPU thread
// gets; the pages a fiber never touches cost nothing.
constexpr std::size_t kFiberStackBytes = std::size_t{1} << 20;

uint3 ThreadIndex(unsigned linear, const gpu::Dim3& block) {
  return uint3{linear % block.x, (linear / block.x) % block.y, linear / (block.x * block.y)};
}

// One block in flight on one worker.
//
// Threads start one after another on the worker's own stack. The first
// thread to reach a barrier keeps that stack ("the main context"); every
// thread not yet finished gets a fiber of its own, and from then on the
// threads of the block take turns: a thread that arrives at the barrier
// hands over to the next thread that has not, and the last to arrive opens
// it. A thread that has returned counts as arrived, as on the GPU.
//
// Runs as scheduler code for ThreadSanitizer (fiber_sanitizers.h), where
// each GPU thread is a thread with a stack of its own: there the threads
// that take turns run on the worker's IndexFibers instead of its stack.
class BlockRun {
 public:
  BlockRun(const gpu::KernelCall& call, const gpu::Dim3& block)
      : call_(call), block_(block), threads_(block.x * block.y * block.z) {}

  void Run() {
    block_start_.Release();
    for (current_ = 0; current_ < threads_; ++current_) {
      Enter(current_);
      if constexpr (sanitizers::kStackPerGpuThread) {
        RunOnIndexFiber(current_);
      } else {
        RunThread();
      }
      if (fibered_) break;
    }
    if (fibered_) {
      // The main context's thread has returned; finish the others on fibers.
      Finish(current_);
      const unsigned next = NextRunnable(current_);
      if (next != kNone) SwitchFromTo(current_, next);
    }
    block_end_.Acquire();
  }

  void Barrier() {
    if (threads_ == 1) return;
    const sanitizers::SchedulerCode scheduler;
    const unsigned me = current_;
    if (!fibered_) StartFibers(me);
    state_[me] = State::Arrived;
    ++arrived_;
    barrier_.Release();
    if (arrived_ == live_) {
      OpenBarrier();
    } else {
      SwitchFromTo(me, NextRunnable(me));
    }
    barrier_.Acquire();
  }

  // One GPU thread's code: it sees what the launch wrote, and the launch
  // sees what it wrote once the block is done.
  void RunThread() {
    block_start_.Acquire();
    call_.invoke(call_.entry, call_.arguments);
    block_end_.Release();
  }

  static void FiberEntry();

 private:
  enum class State : unsigned char { Unstarted, Running, Arrived, Done };
  static constexpr unsigned kNone = ~0u;

  void Enter(unsigned thread) { current_thread.thread_idx = ThreadIndex(thread, block_); }

  static void RunOnIndexFiber(unsigned thread);

  void StartFibers(unsigned me) {
    fibered_ = true;
    main_thread_ = me;
    state_.assign(threads_, State::Unstarted);
    for (unsigned t = 0; t < me; ++t) state_[t] = State::Done;
    state_[me] = State::Running;
    live_ = threads_ - me;
    arrived_ = 0;
    fibers_.resize(threads_);
  }

  void OpenBarrier() {
    for (auto& s : state_)
      if (s == State::Arrived) s = State::Running;
    arrived_ = 0;
  }

  void Finish(unsigned me) {
    state_[me] = State::Done;
    --live_;
    if (live_ > 0 && arrived_ == live_) OpenBarrier();
  }

  // The next thread after `me`, in turn order, that can make progress.
  unsigned NextRunnable(unsigned me) const {
    for (unsigned step = 1; step <= threads_; ++step) {
      const unsigned t = (me + step) % threads_;
      if (state_[t] == State::Unstarted || state_[t] == State::Running) return t;
    }
    return kNone;
  }

  Fiber& ContextOf(unsigned thread) {
    if (thread == main_thread_ && state_[thread] != State::Done) return main_context_;
    if (!fibers_[thread]) fibers_[thread] = std::make_unique<Fiber>();
    return *fibers_[thread];
  }

  // Makes `to` the running thread, starting it if needed; returns its context.
  Fiber& Resume(unsigned to) {
    if (state_[to] == State::Unstarted) {
      state_[to] = State::Running;
      ContextOf(to).Reset(&BlockRun::FiberEntry, kFiberStackBytes);
    }
    current_ = to;
    Enter(to);
    return ContextOf(to);
  }

  void SwitchFromTo(unsigned from, unsigned to) {
    Fiber& from_context = from == main_thread_ ? main_context_ : ContextOf(from);
    Fiber::SwitchTo(from_context, Resume(to));
    // Resumed: whoever switched here set current_ and the indices.
  }

  void RunOnFiber() {
    const unsigned me = current_;
    // Scheduler code from Fiber::Start to ExitTo, but for the GPU thread.
    sanitizers::EndSchedulerCode();
    RunThread();
    sanitizers::BeginSchedulerCode();
    Finish(me);
    const unsigned next = NextRunnable(me);
    // Nothing left to run: hand the worker back to the main context.
    Fiber& from = ContextOf(me);
    Fiber::ExitTo(from, next == kNone ? main_context_ : Resume(next));
  }

  const gpu::KernelCall& call_;
  gpu::Dim3 block_;
  unsigned threads_;
  unsigned current_ = 0;
  bool fibered_ = false;
  unsigned main_thread_ = kNone;
  unsigned live_ = 0;
  unsigned arrived_ = 0;
  std::vector<State> state_;
  Fiber main_context_;
  std::vector<std::unique_ptr<Fiber>> fibers_;
  sanitizers::SyncPoint block_start_, block_end_, barrier_;
};

thread_local BlockRun* current_block = nullptr;

void BlockRun::FiberEntry() { current_block->RunOnFiber(); }

// A worker's fibers for the GPU threads that take turns where each needs a
// stack of its own (kStackPerGpuThread), one per thread index, kept for the
// worker's life. Each loops over the threads of its index: run one, hand the
// worker back. A thread that reaches a barrier goes on from its fiber as
// from the worker's stack.
class IndexFibers {
 public:
  static IndexFibers& OfWorker() {
    thread_local IndexFibers fibers;
    return fibers;
  }

  ~IndexFibers() {
    quitting_ = true;
    for (auto& fiber : by_index_) {
      running_ = fiber.get();
      if (fiber) Fiber::SwitchTo(worker_, *fiber);
    }
  }

  void Run(unsigned index) {
    if (by_index_.size() <= index) by_index_.resize(index + 1);
    std::unique_ptr<Fiber>& fiber = by_index_[index];
    if (!fiber) {
      fiber = std::make_unique<Fiber>();
      fiber->Reset(&IndexFibers::Loop, kFiberStackBytes);
    }
    running_ = fiber.get();
    Fiber::SwitchTo(worker_, *fiber);
  }

 private:
  static void Loop() {
    IndexFibers& fibers = OfWorker();
    Fiber& self = *fibers.running_;
    while (!fibers.quitting_) {
      BlockRun& run = *current_block;
      sanitizers::EndSchedulerCode();
      run.RunThread();
      sanitizers::BeginSchedulerCode();
      Fiber::SwitchTo(self, fibers.worker_);
    }
    Fiber::ExitTo(self, fibers.worker_);
  }

  Fiber worker_;
  std::vector<std::unique_ptr<Fiber>> by_index_;
  Fiber* running_ = nullptr;
  bool quitting_ = false;
};

void BlockRun::RunOnIndexFiber(unsigned thread) { IndexFibers::OfWorker().Run(thread); }

// The launch whose blocks run now: one grid runs at a time.
std::atomic<unsigned long long> running_launch{0};

void RunBlock(const gpu::KernelCall& call, const gpu::Dim3& grid, const gpu::Dim3& block,
              unsigned linear_block) {
  const sanitizers::SchedulerCode scheduler;
  current_thread.launch = running_launch.load(std::memory_order_relaxed);
  current_thread.block_dim = dim3{block.x, block.y, block.z};
  current_thread.grid_dim = dim3{grid.x, grid.y, grid.z};
  current_thread.block_idx = ThreadIndex(linear_block, grid);
  BlockRun run(call, block);
  current_block = &run;
  run.Run();
  current_block = nullptr;
}

// Workers that wait for a grid, claim its blocks one at a time and report
// when the grid is done. The launching thread works too.
class WorkerPool {
 public:
  // `threads` counts the launching thread.
  explicit WorkerPool(unsigned threads) {
    for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this] { WorkLoop(); });
  }

  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& w : workers_) w.join();
  }

  unsigned Size() const { return static_cast<unsigned>(workers_.size()) + 1; }

  // With a single thread the hinted pages are left to fault as written:
  // faulting them in first would cost the same time on the same core.
  void Run(const gpu::KernelCall& call, const gpu::Dim3& grid, const gpu::Dim3& block,
           PageRange writes) {
    const unsigned blocks = grid.x * grid.y * grid.z;
    if (blocks == 1 || workers_.empty()) {
      for (unsigned b = 0; b < blocks; ++b) RunBlock(call, grid, block, b);
      return;
    }
    {
      std::lock_guard lock(mutex_);
      job_ = Job{&call, grid, block, blocks, writes};
      next_block_.store(0, std::memory_order_relaxed);
      pages_taken_.store(false, std::memory_order_relaxed);
      busy_workers_ = static_cast<unsigned>(workers_.size());
      ++generation_;
    }
    wake_.notify_all();
    ClaimBlocks(job_);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return busy_workers_ == 0; });
  }

 private:
  struct Job {
    const gpu::KernelCall* call = nullptr;
    gpu::Dim3 grid, block;
    unsigned blocks = 0;
    PageRange writes;
  };

  void ClaimBlocks(const Job& job) {
    for (;;) {
      const unsigned b = next_block_.fetch_add(1, std::memory_order_relaxed);
      if (b >= job.blocks) return;
      RunBlock(*job.call, job.grid, job.block, b);
    }
  }

  void WorkLoop() {
    unsigned long long seen = 0;
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        job = job_;
      }
      if (job.writes.bytes != 0 && !pages_taken_.exchange(true, std::memory_order_relaxed)) {
        CommitPages(job.writes);
      } else {
        ClaimBlocks(job);
      }
      {
        std::lock_guard lock(mutex_);
        --busy_workers_;
      }
      done_.notify_one();
    }
  }

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  Job job_;
  std::atomic<unsigned> next_block_{0};
  std::atomic<bool> pages_taken_{false};
  unsigned busy_workers_ = 0;
  unsigned long long generation_ = 0;
  bool stopping_ = false;
};

// 0 until a launch creates the pool: every hardware thread unless set first.
std::atomic<unsigned> pool_threads{0};

WorkerPool& Pool() {
  static WorkerPool pool([] {
    unsigned expected = 0;
    pool_threads.compare_exchange_strong(expected,
                                         std::max(1u, std::thread::hardware_concurrency()));
    return pool_threads.load();
  }());
  return pool;
}

}  // namespace

void SyncThreads() { current_block->Barrier(); }

void RunGrid(const gpu::KernelCall& call, gpu::Dim3 grid, gpu::Dim3 block, PageRange writes) {
  running_launch.fetch_add(1, std::memory_order_relaxed);
  Pool().Run(call, grid, block, writes);
}

unsigned WorkerCount() { return Pool().Size(); }

bool SetWorkerCount(unsigned threads) {
  unsigned expected = 0;
  return threads > 0 && (pool_threads.compare_exchange_strong(expected, threads) ||
                         expected == threads);
}

}  // namespace standin

#include "shell/worker_pool.hpp"

#include <algorithm>
#include <cstdio>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "shell/guarded.hpp"

namespace albora {

WorkerPool::WorkerPool(unsigned threads) {
  threads = std::max(1u, threads);
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  wake_.notify_one();
}

unsigned WorkerPool::default_size() {
  // At least a few threads even on a small machine: dialogs and imports block theirs.
  return std::max(4u, std::thread::hardware_concurrency());
}

void WorkerPool::run() {
#if defined(__linux__)
  (void)pthread_setname_np(pthread_self(), "command-worker");  // named for profilers and /proc
#endif
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    // A task that throws must not take the process with it; tasks that owe a reply catch
    // their own failures first, so this only reports what slipped through.
    if (auto failure = run_guarded(work, "unknown failure")) {
      std::fprintf(stderr, "albora: a background task failed: %s\n", failure->c_str());
    }
  }
}

}  // namespace albora

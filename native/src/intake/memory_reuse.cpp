#include "intake/memory_reuse.hpp"

#include <malloc.h>
#if defined(__linux__)
#include <pthread.h>
#endif

#include <utility>

namespace albora {

void keep_freed_memory_for_reuse() {
  // Large blocks come from the heap instead of private mappings (which are unmapped on free),
  // and up to 256 MiB of free memory at the top of the heap stays with the process.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  // Two arenas for every thread: with one per thread (glibc's default, up to eight per core) each
  // worker that decodes or composes keeps its own freed blocks, which the others cannot reuse —
  // a print run's threads held twice the memory, and paid for fresh pages, where two shared
  // arenas reuse the same blocks.
  mallopt(M_ARENA_MAX, 2);
}

void note_memory_churn() {
  // Two seconds: an import asks for photos every few milliseconds and its display images follow
  // at once, so the memory is handed back only after the whole of it, not between photos.
  static QuietTrigger trim(std::chrono::seconds(2), [] { malloc_trim(0); });
  trim.poke();
}

QuietTrigger::QuietTrigger(std::chrono::milliseconds quiet, std::function<void()> action)
    : quiet_(quiet), action_(std::move(action)) {}

QuietTrigger::~QuietTrigger() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void QuietTrigger::poke() {
  std::lock_guard lock(mutex_);
  last_poke_ = std::chrono::steady_clock::now();
  pending_ = true;
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  changed_.notify_all();
}

void QuietTrigger::run() {
#if defined(__linux__)
  (void)pthread_setname_np(pthread_self(), "memory-return");
#endif
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || pending_; });
    if (stopping_) return;
    // Waits until a whole quiet period has passed since the latest poke.
    while (!stopping_ && std::chrono::steady_clock::now() < last_poke_ + quiet_) changed_.wait_until(lock, last_poke_ + quiet_);
    if (stopping_) return;
    pending_ = false;
    lock.unlock();
    action_();
    lock.lock();
  }
}

}  // namespace albora

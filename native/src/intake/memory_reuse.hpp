// Keeps freed memory in the process for reuse. Touching fresh pages can be expensive (about
// 7 ms per MiB measured on a virtual machine): a photo's decoded pixels (tens of MiB) and a
// 32 MiB command body or reply would otherwise get new pages from the system, and pay that,
// every time. Once the work that needs it has been quiet for a while, the memory goes back:
// an application left open after an import should not keep hundreds of MiB of free heap.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace albora {

// Call first thing in main(), before any thread starts.
void keep_freed_memory_for_reuse();

// Notes memory-hungry work (a photo decoded, a rendition answered): the freed memory the
// process keeps goes back to the system once no such work was noted for a couple of seconds.
void note_memory_churn();

// Runs an action once `quiet` has passed since the last poke; pokes meanwhile put it off.
// Each burst of pokes leads to one run. The waiting thread starts with the first poke.
class QuietTrigger {
 public:
  QuietTrigger(std::chrono::milliseconds quiet, std::function<void()> action);
  ~QuietTrigger();
  QuietTrigger(const QuietTrigger&) = delete;
  QuietTrigger& operator=(const QuietTrigger&) = delete;

  void poke();

 private:
  void run();

  const std::chrono::milliseconds quiet_;
  const std::function<void()> action_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::chrono::steady_clock::time_point last_poke_{};
  bool pending_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace albora

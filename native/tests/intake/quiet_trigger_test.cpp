#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "intake/memory_reuse.hpp"

namespace albora {
namespace {

using namespace std::chrono_literals;

// Counts the action's runs; waits for a count with a generous limit (a loaded machine).
struct Runs {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;

  void add() {
    std::lock_guard lock(mutex);
    ++count;
    changed.notify_all();
  }
  bool reach(int wanted) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [&] { return count >= wanted; });
  }
  int now() {
    std::lock_guard lock(mutex);
    return count;
  }
};

TEST(QuietTrigger, BurstOfPokesRunsOnceAfterTheQuietAndALaterBurstAgain) {
  Runs runs;
  QuietTrigger trigger(30ms, [&] { runs.add(); });
  for (int i = 0; i < 20; ++i) trigger.poke();
  ASSERT_TRUE(runs.reach(1));
  EXPECT_EQ(runs.now(), 1);
  trigger.poke();
  trigger.poke();
  ASSERT_TRUE(runs.reach(2));
  EXPECT_EQ(runs.now(), 2);
}

TEST(QuietTrigger, PokesKeepPuttingTheActionOff) {
  Runs runs;
  QuietTrigger trigger(200ms, [&] { runs.add(); });
  const auto until = std::chrono::steady_clock::now() + 100ms;
  // Pokes far closer together than the quiet period: nothing runs while they go on.
  while (std::chrono::steady_clock::now() < until) {
    trigger.poke();
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(runs.now(), 0);
  }
  ASSERT_TRUE(runs.reach(1));
}

TEST(QuietTrigger, EndsWithoutRunningWhatIsStillWaiting) {
  Runs runs;
  {
    QuietTrigger trigger(1h, [&] { runs.add(); });
    trigger.poke();
  }
  EXPECT_EQ(runs.now(), 0);
  QuietTrigger never_poked(1ms, [&] { runs.add(); });
}

}  // namespace
}  // namespace albora

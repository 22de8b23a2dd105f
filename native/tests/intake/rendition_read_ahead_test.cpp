#include "intake/rendition_read_ahead.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

namespace albora::intake {
namespace {

using namespace std::chrono_literals;

// Records what the read-ahead made; a photo named "slow" waits until the test opens the gate.
class Maker {
 public:
  void operator()(const ReadAheadItem& item) {
    if (item.path == "broken") throw std::runtime_error("cannot decode");
    if (item.path == "slow") {
      std::unique_lock lock(mutex_);
      slow_started_ = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return gate_open_; });
    }
    std::lock_guard lock(mutex_);
    made_.push_back(item.path);
    changed_.notify_all();
  }

  // What was made once `count` photos are, or after a moment when fewer ever are.
  std::vector<std::string> made(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 2s, [&] { return made_.size() >= count; });
    if (made_.size() == count) changed_.wait_for(lock, 50ms, [&] { return made_.size() > count; });
    return made_;
  }

  void wait_for_slow() {
    std::unique_lock lock(mutex_);
    ASSERT_TRUE(changed_.wait_for(lock, 2s, [&] { return slow_started_; }));
  }

  void open_gate() {
    std::lock_guard lock(mutex_);
    gate_open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> made_;
  bool slow_started_ = false;
  bool gate_open_ = false;
};

std::vector<ReadAheadItem> photos(std::initializer_list<const char*> paths) {
  std::vector<ReadAheadItem> items;
  for (const char* path : paths) items.push_back({path, 400, 0});
  return items;
}

TEST(RenditionReadAhead, MakesPhotosInOrderAtMostLeadPastTheNewestRequest) {
  Maker maker;
  RenditionReadAhead ahead(1, 3, std::ref(maker));
  ahead.prepare(photos({"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(maker.made(3), (std::vector<std::string>{"a", "b", "c"}));  // paused: nothing asked yet
  EXPECT_EQ(ahead.queued(), 3u);

  ahead.before_demand({"a", 400, 0});  // a is ready; the read-ahead may now reach d
  EXPECT_EQ(maker.made(4), (std::vector<std::string>{"a", "b", "c", "d"}));
  ahead.before_demand({"c", 400, 0});  // requests may come out of order: f is now within reach
  EXPECT_EQ(maker.made(6), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(ahead.queued(), 0u);
}

TEST(RenditionReadAhead, ARequestWaitsForItsPhotoAndMovesItToTheFront) {
  Maker maker;
  RenditionReadAhead ahead(1, 4, std::ref(maker));
  ahead.prepare(photos({"slow", "b", "c"}));
  maker.wait_for_slow();

  // Other sizes of a photo are other renditions, and unknown photos never wait.
  ahead.before_demand({"slow", 400, 1400});
  ahead.before_demand({"elsewhere", 400, 0});

  auto for_c = std::async(std::launch::async, [&] { ahead.before_demand({"c", 400, 0}); });
  auto for_slow = std::async(std::launch::async, [&] { ahead.before_demand({"slow", 400, 0}); });
  EXPECT_EQ(for_c.wait_for(100ms), std::future_status::timeout);
  EXPECT_EQ(for_slow.wait_for(10ms), std::future_status::timeout);
  maker.open_gate();
  EXPECT_EQ(for_slow.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(for_c.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(maker.made(3), (std::vector<std::string>{"slow", "c", "b"}));  // c went ahead of b
}

TEST(RenditionReadAhead, ARequestOvertakenByAnotherStillWaitsForItsPhoto) {
  Maker maker;
  RenditionReadAhead ahead(1, 8, std::ref(maker));
  ahead.prepare(photos({"slow", "b", "c", "d"}));
  maker.wait_for_slow();

  // An import asks for several photos at once: b goes to the front, then c in front of it.
  auto for_b = std::async(std::launch::async, [&] { ahead.before_demand({"b", 400, 0}); });
  EXPECT_EQ(for_b.wait_for(50ms), std::future_status::timeout);
  auto for_c = std::async(std::launch::async, [&] { ahead.before_demand({"c", 400, 0}); });
  EXPECT_EQ(for_c.wait_for(50ms), std::future_status::timeout);
  EXPECT_EQ(for_b.wait_for(50ms), std::future_status::timeout);  // b is still queued, not made
  maker.open_gate();
  EXPECT_EQ(for_b.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(for_c.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(maker.made(4), (std::vector<std::string>{"slow", "c", "b", "d"}));
}

TEST(RenditionReadAhead, PhotosAskedForBeforeTheirAnnouncementAreNotMadeAgain) {
  Maker maker;
  RenditionReadAhead ahead(1, 8, std::ref(maker));
  ahead.before_demand({"a", 400, 0});  // the asker makes a itself
  ahead.prepare(photos({"a", "b"}));
  EXPECT_EQ(maker.made(1), (std::vector<std::string>{"b"}));
  ahead.prepare(photos({"a"}));  // a later run naming it again is read ahead as usual
  EXPECT_EQ(maker.made(2), (std::vector<std::string>{"b", "a"}));
}

TEST(RenditionReadAhead, SkipsPhotosAlreadyOnTheirWayAndOutlivesFailures) {
  Maker maker;
  RenditionReadAhead ahead(2, 10, std::ref(maker));
  ahead.prepare(photos({"broken", "a"}));
  ahead.prepare(photos({"a", "b"}));  // a second run naming a photo of the first
  auto made = maker.made(2);
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{"a", "b"}));
}

TEST(RenditionReadAhead, StopsWithWorkStillQueued) {
  Maker maker;
  {
    RenditionReadAhead ahead(2, 1, std::ref(maker));
    ahead.prepare(photos({"a", "b", "c"}));
    maker.made(1);
  }  // joins its threads without waiting for b and c
  EXPECT_EQ(maker.made(1), (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace albora::intake

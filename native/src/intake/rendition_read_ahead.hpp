// Making the renditions of an import's upcoming photos before they are asked for.
//
// An import asks for its photos a few at a time and waits for the slowest of each group before
// asking for the next, while the interface draws what arrived. Left alone, the workers idle
// through every such pause. Told the whole run in advance, the read-ahead keeps its threads
// busy making the next photos into the cache, so that the requests find them ready. It never
// runs more than `lead` photos past the newest request, so a paused import (a hidden window)
// pauses it too, and a photo is never made twice: a request waits for its photo, moving it to
// the front of the queue when it has not started yet.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace albora::intake {

struct ReadAheadItem {
  std::string path;
  std::uint32_t thumb_max = 0;
  std::uint32_t display_max = 0;
};

class RenditionReadAhead {
 public:
  using Maker = std::function<void(const ReadAheadItem&)>;

  // `make` builds one photo's renditions into the cache; it runs on the read-ahead's threads.
  RenditionReadAhead(unsigned threads, std::size_t lead, Maker make);
  ~RenditionReadAhead();
  RenditionReadAhead(const RenditionReadAhead&) = delete;
  RenditionReadAhead& operator=(const RenditionReadAhead&) = delete;

  // Queues photos in the order they will be asked for (after any queued before).
  void prepare(const std::vector<ReadAheadItem>& items);

  // Called before a photo is asked for: waits until the read-ahead has made it (next, when it
  // had not started), and lets the read-ahead run `lead` photos past it. A photo asked for
  // before it was announced is made by the asker: announcing it afterwards queues nothing.
  void before_demand(const ReadAheadItem& item);

  // Photos queued and not yet started (for tests).
  std::size_t queued() const;

 private:
  struct Entry {
    ReadAheadItem item;
    std::uint64_t order = 0;
    std::string key;
  };

  static std::string key_of(const ReadAheadItem& item);
  bool is_queued(const std::string& key) const;
  void start_threads();
  void run();

  const unsigned thread_count_;
  const std::size_t lead_;
  const Maker make_;

  mutable std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable finished_;
  std::deque<Entry> queue_;
  std::unordered_map<std::string, std::uint64_t> order_of_;  // queued or running, not yet asked for
  std::unordered_set<std::string> running_;
  std::unordered_set<std::string> asked_unannounced_;  // asked for before any announcement
  std::uint64_t next_order_ = 0;
  std::uint64_t horizon_ = 0;  // photos up to this order may start
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace albora::intake

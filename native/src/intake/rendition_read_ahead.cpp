#include "intake/rendition_read_ahead.hpp"

#include <algorithm>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace albora::intake {

namespace {
constexpr std::size_t kMaxAskedUnannounced = 4096;
}  // namespace

RenditionReadAhead::RenditionReadAhead(unsigned threads, std::size_t lead, Maker make)
    : thread_count_(std::max(1u, threads)), lead_(std::max<std::size_t>(1, lead)), make_(std::move(make)) {}

RenditionReadAhead::~RenditionReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (auto& thread : threads_) thread.join();
}

std::string RenditionReadAhead::key_of(const ReadAheadItem& item) {
  return std::to_string(item.thumb_max) + ':' + std::to_string(item.display_max) + ':' + item.path;
}

bool RenditionReadAhead::is_queued(const std::string& key) const {
  return std::any_of(queue_.begin(), queue_.end(), [&](const Entry& e) { return e.key == key; });
}

void RenditionReadAhead::start_threads() {
  // Threads start with the first import, so a program that never imports has none.
  if (!threads_.empty()) return;
  threads_.reserve(thread_count_);
  for (unsigned i = 0; i < thread_count_; ++i) threads_.emplace_back([this] { run(); });
}

void RenditionReadAhead::prepare(const std::vector<ReadAheadItem>& items) {
  if (items.empty()) return;
  {
    std::lock_guard lock(mutex_);
    horizon_ = std::max(horizon_, next_order_ + lead_ - 1);
    for (const ReadAheadItem& item : items) {
      std::string key = key_of(item);
      if (order_of_.contains(key)) continue;  // already on its way
      if (asked_unannounced_.erase(key) > 0) continue;  // its asker is making it
      order_of_.emplace(key, next_order_);
      queue_.push_back({item, next_order_++, std::move(key)});
    }
    start_threads();
  }
  work_.notify_all();
}

void RenditionReadAhead::before_demand(const ReadAheadItem& item) {
  const std::string key = key_of(item);
  std::unique_lock lock(mutex_);
  const auto known = order_of_.find(key);
  if (known == order_of_.end()) {
    // Never announced, or already asked for. The announcement of a run can reach us after its
    // first requests: remembering those keeps the read-ahead from making the photos again.
    // Requests never announced at all (a single photo picked) would pile up: the memory is
    // bounded, at the cost of an occasional photo made twice.
    if (asked_unannounced_.size() >= kMaxAskedUnannounced) asked_unannounced_.clear();
    asked_unannounced_.insert(key);
    return;
  }
  horizon_ = std::max(horizon_, known->second + lead_);
  order_of_.erase(known);
  // Still queued: it goes next, on the read-ahead's threads, so that no more photos are made
  // at once than the machine has threads.
  const auto queued = std::find_if(queue_.begin(), queue_.end(), [&](const Entry& e) { return e.key == key; });
  if (queued != queue_.end() && queued != queue_.begin()) {
    Entry entry = std::move(*queued);
    queue_.erase(queued);
    entry.order = std::min(entry.order, queue_.front().order);
    queue_.push_front(std::move(entry));
  }
  work_.notify_all();
  // Until it is neither running nor queued: other requests may move their photos in front of
  // this one meanwhile, and a photo handed back unmade would be made twice.
  finished_.wait(lock, [&] { return !running_.contains(key) && !is_queued(key); });
}

std::size_t RenditionReadAhead::queued() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void RenditionReadAhead::run() {
#if defined(__linux__)
  // Batch scheduling and a lower priority: a waking interface thread takes its turn at once,
  // and the window stays responsive while the read-ahead fills every processor. The work is
  // the same either way, and the read-ahead keeps its lead, so an import takes no longer.
  sched_param normal{};
  (void)pthread_setschedparam(pthread_self(), SCHED_BATCH, &normal);
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);  // per thread on Linux
  (void)pthread_setname_np(pthread_self(), "read-ahead");
#endif
  for (;;) {
    Entry entry;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [&] { return stopping_ || (!queue_.empty() && queue_.front().order <= horizon_); });
      if (stopping_) return;
      entry = std::move(queue_.front());
      queue_.pop_front();
      running_.insert(entry.key);
    }
    try {
      make_(entry.item);
    } catch (...) {
      // A photo that cannot be made is made again, and reported, when it is asked for.
    }
    {
      // The order stays known until the photo is asked for: that request paces what follows.
      std::lock_guard lock(mutex_);
      running_.erase(entry.key);
    }
    finished_.notify_all();
  }
}

}  // namespace albora::intake

#include "output/compositor/compose_spread.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <chrono>
#include <map>
#include <optional>

#include "intake/cache/rendition_cache.hpp"
#include "intake/decoders/decode_memory_budget.hpp"

namespace albora::output {
namespace {

using Clock = std::chrono::steady_clock;

// Photos of one spread prepared at once. Two spreads are composed at once as well, so a
// machine's two cores are busy either way without piling up decodes.
constexpr unsigned kPhotosAtOnce = 2;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void add_once(std::vector<std::string>& list, const std::string& id) {
  if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

// One photo item made ready to draw, or nothing when no source gave pixels. Several photos of
// a spread are prepared at once, so everything shared is behind the mutex.
class PhotoPreparer {
 public:
  PhotoPreparer(const PrintPlan& plan, const PhotoReader& reader, ComposeOutcome& outcome)
      : plan_(plan), reader_(reader), outcome_(outcome) {}

  std::optional<PhotoSurface> prepare(const PhotoItem& item) {
    const PhotoSource& source = plan_.photos.at(item.photo_id);
    // The spread is composed again once the stand-ins arrive: only gather the rest of them.
    if (needs_any()) {
      if (source.stand_in && !has_stand_in(item.photo_id) && (source.path.empty() || ::access(source.path.c_str(), R_OK) != 0)) {
        note(outcome_.needs, item.photo_id);
      }
      return std::nullopt;
    }
    // An original that failed once in this spread is not read again for its next frame.
    if (!has_failed(item.photo_id) && !source.path.empty()) {
      if (auto photo = from(read_original(source.path), item, source.long_side)) {
        if (photo->from_embedded_preview) note(outcome_.from_stand_ins, item.photo_id);
        return photo;
      }
      std::lock_guard lock(mutex_);
      failed_.insert({item.photo_id, true});
    }
    PhotoBytes stand_in = reader_.stand_in ? reader_.stand_in(item.photo_id) : nullptr;
    if (stand_in) {
      if (auto photo = from(stand_in, item, source.long_side)) {
        note(outcome_.from_stand_ins, item.photo_id);
        return photo;
      }
    } else if (source.stand_in) {
      note(outcome_.needs, item.photo_id);
      return std::nullopt;
    }
    note(outcome_.missing, item.photo_id);
    return std::nullopt;
  }

  bool needs_any() {
    std::lock_guard lock(mutex_);
    return !outcome_.needs.empty();
  }

 private:
  bool has_stand_in(const std::string& id) const { return reader_.stand_in && reader_.stand_in(id) != nullptr; }

  bool has_failed(const std::string& id) {
    std::lock_guard lock(mutex_);
    return failed_.contains(id);
  }

  void note(std::vector<std::string>& list, const std::string& id) {
    std::lock_guard lock(mutex_);
    add_once(list, id);
  }

  PhotoBytes read_original(const std::string& path) {
    const auto start = Clock::now();
    std::string why;
    PhotoBytes bytes = reader_.original ? reader_.original(path, why) : nullptr;
    std::lock_guard lock(mutex_);
    outcome_.times.read += ms_since(start);
    return bytes;
  }

  std::optional<PhotoSurface> from(const PhotoBytes& bytes, const PhotoItem& item, std::uint32_t long_side) {
    if (!bytes || bytes->empty()) return std::nullopt;
    PhotoTimes times;
    try {
      // One decode at a time per spread, each within the process's decode budget.
      intake::DecodeMemoryScope memory;
      intake::hold_source_memory(bytes->size());
      PhotoSurface photo = prepare_photo(*bytes, item, long_side, times);
      std::lock_guard lock(mutex_);
      outcome_.times.decode += times.decode_ms;
      outcome_.times.resample += times.resample_ms;
      return photo;
    } catch (const intake::DecodeError&) {
      std::lock_guard lock(mutex_);
      outcome_.times.decode += times.decode_ms;
      return std::nullopt;
    }
  }

  const PrintPlan& plan_;
  const PhotoReader& reader_;
  ComposeOutcome& outcome_;
  std::mutex mutex_;
  std::map<std::string, bool> failed_;
};

// Draws the plan's items in order as their photos become ready: a photo's surface is drawn
// (and freed) as soon as it and everything before it are ready, so a spread of many photos
// holds a few prepared photos at a time, not all of them. Photos are prepared a few at once
// (decoding dominates and each decode is one thread's work); whichever thread finishes one
// draws what has become drawable, one thread at a time. The first exception (out of memory)
// is rethrown once every worker has stopped.
class OrderedDrawing {
 public:
  OrderedDrawing(const PrintPlan& plan, SpreadCanvas& canvas, ComposeOutcome& outcome)
      : plan_(plan), canvas_(canvas), outcome_(outcome) {
    for (const PlanItem& entry : plan.items) {
      if (const auto* photo = std::get_if<PhotoItem>(&entry)) photos_.push_back(photo);
    }
    ready_.resize(photos_.size());
    prepared_.assign(photos_.size(), false);
  }

  void run(PhotoPreparer& preparer) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failure_mutex;
    auto work = [&] {
      for (std::size_t i; (i = next++) < photos_.size();) {
        try {
          std::optional<PhotoSurface> surface = preparer.prepare(*photos_[i]);
          std::lock_guard lock(mutex_);
          ready_[i] = std::move(surface);
          prepared_[i] = true;
          draw_ready();
        } catch (...) {
          std::lock_guard lock(failure_mutex);
          if (!failure) failure = std::current_exception();
          next = photos_.size();
        }
      }
    };
    const unsigned threads = std::min<unsigned>(kPhotosAtOnce, static_cast<unsigned>(photos_.size()));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& thread : pool) thread.join();
    if (failure) std::rethrow_exception(failure);
    std::lock_guard lock(mutex_);
    draw_ready();
  }

 private:
  // With mutex_ held.
  void draw_ready() {
    while (drawn_ < plan_.items.size()) {
      const PlanItem& entry = plan_.items[drawn_];
      const auto start = Clock::now();
      if (std::holds_alternative<PhotoItem>(entry)) {
        const std::size_t k = next_photo_;
        if (!prepared_[k]) return;
        if (ready_[k]) canvas_.photo(*photos_[k], *ready_[k]);
        // Its memory goes as soon as it is drawn.
        ready_[k].reset();
        ++next_photo_;
      } else {
        std::visit(
            [&](const auto& item) {
              using T = std::decay_t<decltype(item)>;
              if constexpr (std::is_same_v<T, FillItem>) canvas_.fill(item);
              if constexpr (std::is_same_v<T, OutlineItem>) canvas_.outline(item);
              if constexpr (std::is_same_v<T, BadgeItem>) canvas_.badge(item, plan_.height);
              if constexpr (std::is_same_v<T, GrainItem>) canvas_.grain(item);
            },
            entry);
      }
      outcome_.times.draw += ms_since(start);
      ++drawn_;
    }
  }

  const PrintPlan& plan_;
  SpreadCanvas& canvas_;
  ComposeOutcome& outcome_;
  std::vector<const PhotoItem*> photos_;
  std::mutex mutex_;
  std::vector<std::optional<PhotoSurface>> ready_;
  std::vector<bool> prepared_;
  std::size_t drawn_ = 0;
  std::size_t next_photo_ = 0;
};

}  // namespace

PhotoReader disk_photo_reader() {
  PhotoReader reader;
  reader.original = [](const std::string& path, std::string& why) -> PhotoBytes {
    auto file = intake::read_whole_file(path);
    if (!file.ok()) {
      why = file.error();
      return nullptr;
    }
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(file.value()));
  };
  return reader;
}

ComposeOutcome compose_spread(const PrintPlan& plan, SpreadCanvas& canvas, const PhotoReader& photos,
                              CoverTextPainter* title_painter) {
  ComposeOutcome outcome;
  PhotoPreparer preparer(plan, photos, outcome);
  // Items are placed with the trim's corner at 0,0; the bleed lies around it. The translation
  // is undone on every way out.
  struct Translated {
    cairo_t* cr;
    Translated(cairo_t* context, double x, double y) : cr(context) {
      cairo_save(cr);
      cairo_translate(cr, x, y);
    }
    ~Translated() { cairo_restore(cr); }
  } translated(canvas.context(), plan.bleed.left, plan.bleed.top);
  OrderedDrawing(plan, canvas, outcome).run(preparer);
  // Without every stand-in it may use the spread is not finished: the caller composes it again.
  if (!outcome.needs.empty()) return outcome;
  if (title_painter && !plan.title.is_null()) {
    const auto start = Clock::now();
    cairo_save(canvas.context());
    auto refused = title_painter->paint(canvas.context(), plan.title);
    cairo_restore(canvas.context());
    outcome.times.draw += ms_since(start);
    if (refused) throw PlanError(*refused);
  }
  return outcome;
}

}  // namespace albora::output

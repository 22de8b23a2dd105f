#include "styling/styling_commands.hpp"

#include <memory>
#include <mutex>
#include <optional>

#include "shell/services.hpp"
#include "styling/screen_colour_text.hpp"

namespace albora {
namespace {

// Listing every installed font takes a while on a full system and the set rarely changes
// while the program runs: the first call lists, later ones (and those that arrive meanwhile)
// get the same list. A failure is not kept, so a later call tries again.
class FontListCache {
 public:
  Json families(Platform& platform) {
    std::lock_guard lock(mutex_);
    if (!list_) list_ = Json(platform.font_families());
    return *list_;
  }

 private:
  std::mutex mutex_;
  std::optional<Json> list_;
};

Reply sample_screen_color(const Call&, Services& services) {
  const ColourSample sample = services.platform.sample_screen_colour();
  if (!sample.colour) return Reply::error(sample.error.empty() ? kColourSamplingCancelledText : sample.error);
  return Json(screen_colour_text(*sample.colour));
}

// Inline, so it is not queued behind the sample it ends.
Reply cancel_screen_color_sample(const Call&, Services& services) {
  services.platform.cancel_screen_colour_sample();
  return Json(nullptr);
}

Reply screen_color_sampler(const Call&, Services& services) {
  switch (services.platform.colour_sampler()) {
    case ColourSampler::System:
      return Json("system");
    case ColourSampler::Pointer:
      return Json("overlay");
    case ColourSampler::Unavailable:
      break;
  }
  return Json(nullptr);
}

}  // namespace

void register_styling_commands(CommandTable& table) {
  auto fonts = std::make_shared<FontListCache>();
  table.add("list_system_fonts", Mode::Task,
            [fonts](const Call&, Services& services) -> Reply { return fonts->families(services.platform); });
  table.add("sample_screen_color", Mode::Task, sample_screen_color);
  table.add("cancel_screen_color_sample", Mode::Inline, cancel_screen_color_sample);
  // Asks the session bus whether a portal is there: not on the event thread.
  table.add("screen_color_sampler", Mode::Task, screen_color_sampler);
}

}  // namespace albora

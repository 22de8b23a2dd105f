/*
 * Keeps only the latest input time, in one atomic that a successful take empties.
 */
#include "shell/user_input.hpp"

namespace albora {

void UserInput::note(Clock::time_point at) noexcept { last_.store(at.time_since_epoch().count()); }

bool UserInput::take_recent(Clock::time_point now) noexcept {
  std::int64_t last = last_.load();
  for (;;) {
    if (last == kNone) return false;
    const Clock::time_point at{Clock::duration(last)};
    if (at > now || now - at > kWindow) return false;
    // A failed exchange reloads `last`, so a concurrent note or take is judged afresh.
    if (last_.compare_exchange_weak(last, kNone)) return true;
  }
}

}  // namespace albora

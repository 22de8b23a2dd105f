// When the user last pressed a button or a key in the window. The window notes each real input
// event it receives; leaving the app (an address opened in the browser) is allowed only just
// after one, so a page cannot send data out on its own. The page cannot note anything here:
// only the window's event handlers can.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace albora {

class UserInput {
 public:
  using Clock = std::chrono::steady_clock;
  // How long an input event allows one departure.
  static constexpr std::chrono::milliseconds kWindow{1000};

  // A button or key was pressed (any thread).
  void note(Clock::time_point at = Clock::now()) noexcept;

  // True when an input event came within kWindow before `now` and has not allowed a departure
  // yet; it then allows no other.
  bool take_recent(Clock::time_point now = Clock::now()) noexcept;

 private:
  static constexpr std::int64_t kNone = INT64_MIN;
  std::atomic<std::int64_t> last_{kNone};  // ticks of Clock, or kNone
};

}  // namespace albora

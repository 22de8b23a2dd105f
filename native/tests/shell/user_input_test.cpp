/*
 * Checks that a noted user input permits a single departure, and only within a short window after
 * it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "shell/user_input.hpp"

namespace albora {
namespace {

using namespace std::chrono_literals;

TEST(UserInputTest, AnInputAllowsOneDepartureWithinASecond) {
  const auto now = UserInput::Clock::now();
  struct Case {
    const char* what;
    std::optional<UserInput::Clock::time_point> input;
    bool allowed;
  };
  // Both ends of the window count as inside: an age of zero and an age of exactly kWindow are
  // allowed, 1ms more or a negative age is not.
  for (const Case c : {Case{"no input yet", std::nullopt, false}, Case{"just now", now, true},
                       Case{"a second ago, to the tick", now - UserInput::kWindow, true},
                       Case{"just over a second ago", now - UserInput::kWindow - 1ms, false},
                       Case{"stamped after the question (another thread's clock)", now + 5ms, false}}) {
    UserInput input;
    if (c.input) input.note(*c.input);
    EXPECT_EQ(input.take_recent(now), c.allowed) << c.what;
    // A granted departure uses up the input, so asking again at the same moment is refused.
    EXPECT_FALSE(input.take_recent(now)) << c.what << ": a second departure on the same input";
  }
}

}  // namespace
}  // namespace albora

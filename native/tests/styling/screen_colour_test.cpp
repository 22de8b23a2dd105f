// The screen colour commands over the platform interface, and the colour text they reply with.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "../shell/test_support.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/app_commands.hpp"
#include "shell/services.hpp"
#include "styling/screen_colour_text.hpp"

namespace albora {
namespace {

TEST(ScreenColourText, ComponentsAreLimitedAndRoundedHalvesUp) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    ScreenColour colour;
    const char* text;
  };
  const Case cases[] = {
      {{1, 1, 1}, "#ffffff"},
      {{0, 0, 0}, "#000000"},
      {{0.5, 0.5, 0.5}, "#808080"},                 // 127.5 goes up
      {{1.5, -2, 0.2}, "#ff0033"},                  // outside sRGB: the nearest edge
      {{nan, 1, nan}, "#00ff00"},                   // no value: none of that channel
      {{10 / 255.0, 171 / 255.0, 205 / 255.0}, "#0aabcd"},  // levels survive the trip exactly
  };
  for (const Case& c : cases) EXPECT_EQ(screen_colour_text(c.colour), c.text);
}

TEST(ScreenColourCommands, SampleRepliesWithTheColourOrTheSamplersError) {
  ScriptedPlatform platform({{"colour", false, {}, "#3A7BD5"}, {"colour", true, {}, ""}});
  Services services(platform);
  const CommandTable table = build_app_command_table();
  ASSERT_EQ(table.find("sample_screen_color")->mode, Mode::Task);  // it waits for the user

  const Reply picked = table.dispatch(testing::json_call("sample_screen_color"), services);
  ASSERT_TRUE(picked.is_json());
  EXPECT_EQ(picked.json(), "#3a7bd5");
  const Reply cancelled = table.dispatch(testing::json_call("sample_screen_color"), services);
  ASSERT_TRUE(cancelled.is_error());
  EXPECT_EQ(cancelled.error(), "Colour sampling was cancelled");
}

TEST(ScreenColourCommands, SamplerKindTellsTheInterfaceHowToSample) {
  struct Desktop : ScriptedPlatform {
    ColourSampler kind = ColourSampler::Unavailable;
    ColourSampler colour_sampler() override { return kind; }
    ColourSample sample_screen_colour() override { return Platform::sample_screen_colour(); }
  } platform;
  Services services(platform);
  const CommandTable table = build_app_command_table();
  const std::pair<ColourSampler, Json> cases[] = {
      {ColourSampler::System, "system"}, {ColourSampler::Pointer, "overlay"}, {ColourSampler::Unavailable, nullptr}};
  for (const auto& [kind, reply] : cases) {
    platform.kind = kind;
    EXPECT_EQ(table.dispatch(testing::json_call("screen_color_sampler"), services).json(), reply);
  }
  // A desktop without any sampler says so in the neutral words.
  const Reply none = table.dispatch(testing::json_call("sample_screen_color"), services);
  ASSERT_TRUE(none.is_error());
  EXPECT_EQ(none.error(), "The screen colour sampler is not available");
}

}  // namespace
}  // namespace albora

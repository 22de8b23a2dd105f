#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform/scripted_platform.hpp"
#include "shell/app_commands.hpp"
#include "shell/opener_command.hpp"
#include "shell/services.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

using testing::json_call;

class OpenerCommandTest : public ::testing::Test {
 protected:
  Reply open(const std::string& url) { return table.dispatch(json_call("plugin:opener|open_url", {{"url", url}}), services); }
  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table = build_app_command_table();
};

TEST_F(OpenerCommandTest, OpensWebAddressesOnlyRightAfterTheUsersInput) {
  using namespace std::chrono_literals;
  const auto now = UserInput::Clock::now();
  const std::string no_gesture(kNoUserGestureText);
  struct Case {
    std::string url;
    std::optional<UserInput::Clock::time_point> input;  // when the window saw a click or key
    std::string refusal;                                 // empty: opened
  };
  const std::vector<Case> cases = {
      {"https://example.com/proof/1", now, ""},
      {"http://example.com/a", now - 900ms, ""},
      {"https://example.com/unasked", std::nullopt, no_gesture},
      {"https://example.com/late", now - 1500ms, no_gesture},
      {"mailto:anna@example.com", now, "Not allowed to open url mailto:anna@example.com: only http and https addresses open outside the app"},
      {"tel:+441234", now, "Not allowed to open url tel:+441234: only http and https addresses open outside the app"},
      {"file:///etc/passwd", now, "Not allowed to open url file:///etc/passwd: only http and https addresses open outside the app"},
  };
  std::vector<std::string> opened;
  for (const auto& c : cases) {
    if (c.input) services.user_input.note(*c.input);
    Reply r = open(c.url);
    if (c.refusal.empty()) {
      ASSERT_TRUE(r.is_json()) << c.url << ": " << r.error();
      EXPECT_TRUE(r.json().is_null());
      opened.push_back(c.url);
    } else {
      ASSERT_TRUE(r.is_error()) << c.url << " was opened";
      EXPECT_EQ(r.error(), c.refusal);
    }
    (void)services.user_input.take_recent();  // each case starts without a pending input
  }
  EXPECT_EQ(platform.opened_urls(), opened);
}

TEST_F(OpenerCommandTest, OneInputOpensOneAddress) {
  services.user_input.note();
  ASSERT_TRUE(open("https://example.com/first").is_json());
  Reply second = open("https://example.com/second?data=secret");
  ASSERT_TRUE(second.is_error());
  EXPECT_EQ(second.error(), std::string(kNoUserGestureText));
  EXPECT_EQ(platform.opened_urls(), std::vector<std::string>{"https://example.com/first"});
}

TEST(AppCommandTableTest, ModesFollowTheCommandTable) {
  CommandTable table = build_app_command_table();
  const std::vector<std::pair<std::string, Mode>> expected = {
      {"begin_save", Mode::Task},      {"write_chunk", Mode::Inline},   {"end_save", Mode::Inline},
      {"begin_open", Mode::Task},      {"read_chunk", Mode::Inline},    {"end_open", Mode::Inline},
      {"read_file_bytes", Mode::Task}, {"file_versions", Mode::Task},   {"plugin:opener|open_url", Mode::Inline},
  };
  for (const auto& [name, mode] : expected) {
    const CommandEntry* entry = table.find(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->mode, mode) << name;
  }
}

}  // namespace
}  // namespace albora

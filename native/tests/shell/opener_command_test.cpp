#include <gtest/gtest.h>

#include "platform/scripted_platform.hpp"
#include "shell/app_commands.hpp"
#include "shell/services.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

using testing::json_call;

TEST(OpenerCommandTest, OpensWebMailAndPhoneAddressesOnly) {
  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table = build_app_command_table();
  for (std::string url : {"https://example.com/proof/1", "mailto:anna@example.com"}) {
    Reply r = table.dispatch(json_call("plugin:opener|open_url", {{"url", url}}), services);
    ASSERT_TRUE(r.is_json()) << r.error();
    EXPECT_TRUE(r.json().is_null());
  }
  Reply refused = table.dispatch(json_call("plugin:opener|open_url", {{"url", "file:///etc/passwd"}}), services);
  ASSERT_TRUE(refused.is_error());
  EXPECT_EQ(refused.error(),
            "Not allowed to open url file:///etc/passwd: only http, https, mailto and tel addresses open outside the app");
  EXPECT_EQ(platform.opened_urls(), (std::vector<std::string>{"https://example.com/proof/1", "mailto:anna@example.com"}));
}

TEST(AppCommandTableTest, ModesFollowTheCommandTable) {
  CommandTable table = build_app_command_table();
  const std::vector<std::pair<std::string, Mode>> expected = {
      {"begin_save", Mode::Task},      {"write_chunk", Mode::Inline},   {"end_save", Mode::Inline},
      {"begin_open", Mode::Task},      {"read_chunk", Mode::Inline},    {"end_open", Mode::Inline},
      {"read_file_bytes", Mode::Task}, {"file_versions", Mode::Task},   {"plugin:opener|open_url", Mode::Task},
  };
  for (const auto& [name, mode] : expected) {
    const CommandEntry* entry = table.find(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->mode, mode) << name;
  }
}

}  // namespace
}  // namespace albora

#include <gtest/gtest.h>

#include "shell/startup_options.hpp"

namespace albora {
namespace {

TEST(StartupOptionsTest, NormalStartTakesNoOptions) {
  auto parsed = parse_startup_options({});
  ASSERT_TRUE(parsed.options);
  EXPECT_FALSE(parsed.options->automation);
  EXPECT_FALSE(parsed.options->dialog_script);
}

TEST(StartupOptionsTest, TestSwitches) {
  auto parsed = parse_startup_options({"--automation", "--script-dialogs", "/tmp/answers.json"});
  ASSERT_TRUE(parsed.options);
  EXPECT_TRUE(parsed.options->automation);
  EXPECT_EQ(parsed.options->dialog_script, "/tmp/answers.json");
}

TEST(StartupOptionsTest, Refusals) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--verbose"}, "unknown option --verbose (Albora takes no options)"},
      {{"file.album"}, "unknown option file.album (Albora takes no options)"},
      {{"--automation", "--script-dialogs"}, "--script-dialogs needs a file"},
      {{"--script-dialogs", "/tmp/a.json"}, "--script-dialogs needs --automation"},
  };
  for (const auto& [args, error] : cases) {
    auto parsed = parse_startup_options(args);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.error, error);
  }
}

}  // namespace
}  // namespace albora

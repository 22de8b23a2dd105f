/*
 * Covers how command-line arguments become startup options. The parser returns either options or
 * an error text, so the tests check for the options first and then look at the switches and the
 * files to open. Refused command lines are compared with their full message, so a change of
 * wording has to be made here too.
 */
#include <gtest/gtest.h>

#include "shell/startup_options.hpp"

namespace albora {
namespace {

TEST(StartupOptionsTest, NormalStartTakesNoOptions) {
  auto parsed = parse_startup_options({});
  // Ends the test here on failure, since the lines below dereference the optional.
  ASSERT_TRUE(parsed.options);
  EXPECT_FALSE(parsed.options->automation);
  EXPECT_FALSE(parsed.options->dialog_script);
  EXPECT_TRUE(parsed.options->files.empty());
}

TEST(StartupOptionsTest, TestSwitches) {
  auto parsed = parse_startup_options({"--automation", "--script-dialogs", "/tmp/answers.json"});
  ASSERT_TRUE(parsed.options);
  EXPECT_TRUE(parsed.options->automation);
  EXPECT_EQ(parsed.options->dialog_script, "/tmp/answers.json");
  // Under --automation, single-instance stays off until its own switch asks for it, as the last
  // check shows.
  EXPECT_FALSE(parsed.options->single_instance);
  EXPECT_TRUE(parsed.options->files.empty());
  EXPECT_TRUE(parse_startup_options({"--automation", "--single-instance"}).options->single_instance);
}

TEST(StartupOptionsTest, FilesToOpen) {
  // Each pair holds the arguments and the files expected from them, in the same order.
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
      {{"trip.album"}, {"trip.album"}},
      {{"/home/a/b c.album", "second.album"}, {"/home/a/b c.album", "second.album"}},
      // an empty argument and "-" are names, refused later as files
      {{""}, {""}},
      {{"-"}, {"-"}},
      // after "--" an option-like name is a file, and so is a second "--"
      {{"--", "--automation", "--"}, {"--automation", "--"}},
      {{"--automation", "x.album"}, {"x.album"}},
  };
  for (const auto& [args, files] : cases) {
    auto parsed = parse_startup_options(args);
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->files, files);
  }
  // The file list alone would not show whether a switch placed after "--" had also taken effect.
  EXPECT_FALSE(parse_startup_options({"--", "--automation"}).options->automation);
}

TEST(StartupOptionsTest, Refusals) {
  // A switch lacking its value and a switch lacking --automation are told apart: the third case
  // has --automation but no file, the fourth a file but no --automation.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--verbose"}, "unknown option --verbose (usage: albora [FILE.album])"},
      {{"x.album", "-v"}, "unknown option -v (usage: albora [FILE.album])"},
      {{"--automation", "--script-dialogs"}, "--script-dialogs needs a file"},
      {{"--script-dialogs", "/tmp/a.json"}, "--script-dialogs needs --automation"},
      {{"--single-instance"}, "--single-instance needs --automation"},
  };
  for (const auto& [args, error] : cases) {
    auto parsed = parse_startup_options(args);
    EXPECT_FALSE(parsed.options);
    EXPECT_EQ(parsed.error, error);
  }
}

}  // namespace
}  // namespace albora

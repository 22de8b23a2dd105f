/*
 * Drives the platform whose dialogs are answered from a script instead of by a user. Dialog calls
 * take the answers in order and are recorded, so a test can check afterwards what was asked. The
 * answers come from the constructor or from a followed file that may grow between dialogs.
 */
#include <gtest/gtest.h>

#include "platform/scripted_platform.hpp"
#include "shell/command.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

TEST(ScriptedPlatformTest, AnswersInOrderThenCancels) {
  ScriptedPlatform platform(ScriptedPlatform::parse_answers(Json::parse(R"([
    {"dialog": "save", "path": "/tmp/a.album"},
    {"cancel": true},
    {"dialog": "pick", "paths": ["/p/1.jpg", "/p/2.jpg"]},
    {"dialog": "folder", "path": "/out"}
  ])")));
  EXPECT_EQ(platform.save_dialog({{"Albora project", {"album"}}, "Trip.album"}), "/tmp/a.album");
  EXPECT_EQ(platform.open_dialog({{"Albora project", {"album"}}}), std::nullopt);
  EXPECT_EQ(platform.pick_files({}), (std::vector<std::string>{"/p/1.jpg", "/p/2.jpg"}));
  EXPECT_EQ(platform.choose_folder({"/home"}), "/out");
  // Running out of answers counts as a cancel, not an error, and the call is still recorded, which
  // makes five dialogs below.
  EXPECT_EQ(platform.save_dialog({{"Albora project", {"album"}}, "x"}), std::nullopt) << "no answers left";
  const auto dialogs = platform.dialogs();
  ASSERT_EQ(dialogs.size(), 5u);
  EXPECT_EQ(dialogs[0].dialog, "save");
  EXPECT_EQ(dialogs[0].proposed_name, "Trip.album");
  EXPECT_EQ(dialogs[3].start_hint, "/home");
}

TEST(ScriptedPlatformTest, MismatchedAnswerIsAnError) {
  // The only answer is meant for an open dialog, so a save dialog must fail rather than return its
  // path.
  ScriptedPlatform platform({ScriptedAnswer{"open", false, {"/a.album"}}});
  EXPECT_THROW(platform.save_dialog({{"Albora project", {"album"}}, "x"}), CommandError);
}

TEST(ScriptedPlatformTest, FollowsItsFileSoAnswersCanBeAdded) {
  testing::TempDir dir;
  const std::string script = dir / "answers.json";
  testing::write_text(script, R"([{"path": "/one.album"}])");
  ScriptedPlatform platform;
  platform.follow_file(script);
  EXPECT_EQ(platform.save_dialog({}), "/one.album");
  // The used answer stays in front because the position survives the rewrite: one answer is spent,
  // so the next dialog gets the second entry.
  testing::write_text(script, R"([{"path": "/one.album"}, {"path": "/two.album"}])");
  EXPECT_EQ(platform.open_dialog({}), "/two.album");
  testing::write_text(script, "not json");
  EXPECT_THROW(platform.open_dialog({}), CommandError);
}

}  // namespace
}  // namespace albora

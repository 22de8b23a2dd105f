/*
 * Runs the photo editor commands through the command table against a scripted platform, so no real
 * editor is started. A test first sets which editor the platform finds and how its launch ends,
 * then dispatches a command by name and checks the reply and the paths the platform recorded.
 */
#include <gtest/gtest.h>

#include "intake/editing/edit_commands.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/services.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

using testing::json_call;

// The services are built on the platform, so platform must stay declared before services. The
// constructor body runs after all members exist, which lets it fill the table and write into the
// folder.
class EditCommandsTest : public ::testing::Test {
 protected:
  EditCommandsTest() {
    register_edit_commands(table);
    testing::write_text(dir / "photo.jpg", "jpeg");
  }
  Reply call(const std::string& name, Json args) { return table.dispatch(json_call(name, std::move(args)), services); }
  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table;
  testing::TempDir dir;
};

TEST_F(EditCommandsTest, StartsTheFoundEditorOnThePhoto) {
  platform.set_photo_editor(PhotoEditor{"gimp.desktop", "GIMP"});
  Reply reply = call("edit_in_photoshop", {{"path", dir / "photo.jpg"}});
  ASSERT_FALSE(reply.is_error()) << reply.error();
  // Success carries no data: the reply is null, and the launch shows only in the platform's
  // record.
  EXPECT_TRUE(reply.json().is_null());
  EXPECT_EQ(platform.edited_paths(), std::vector<std::string>{dir / "photo.jpg"});
}

TEST_F(EditCommandsTest, FailsWithItsOwnTextsOrTheSystems) {
  struct Case {
    const char* what;
    std::optional<PhotoEditor> editor;
    PlatformError launch_error;
    std::string path;
    std::string error;
  };
  // The first case has a working editor, so its error can come only from the missing file. In the
  // last one the system's launch text must reach the caller unchanged.
  const std::vector<Case> cases = {
      {"a deleted file, even with an editor", PhotoEditor{"gimp.desktop", "GIMP"}, std::nullopt, dir / "gone.jpg", "File not found on disk"},
      {"no editor installed", std::nullopt, std::nullopt, dir / "photo.jpg", "No photo editor was found on this computer"},
      {"the editor does not start", PhotoEditor{"gimp.desktop", "GIMP"},
       "Failed to execute child process “gimp” (No such file or directory)", dir / "photo.jpg",
       "Failed to execute child process “gimp” (No such file or directory)"},
  };
  for (const auto& c : cases) {
    platform.set_photo_editor(c.editor, c.launch_error);
    Reply reply = call("edit_in_photoshop", {{"path", c.path}});
    ASSERT_TRUE(reply.is_error()) << c.what;
    EXPECT_EQ(reply.error(), c.error) << c.what;
  }
  // Checked once after all cases: none of the failures may leave a path recorded as edited.
  EXPECT_TRUE(platform.edited_paths().empty());
}

TEST_F(EditCommandsTest, NamesTheEditorForTheMenuOrNone) {
  // No editor has been set on the platform yet, and that gives null rather than an error.
  EXPECT_TRUE(call("photo_editor_name", {{"path", dir / "photo.jpg"}}).json().is_null());
  platform.set_photo_editor(PhotoEditor{"org.kde.krita.desktop", "Krita"});
  EXPECT_EQ(call("photo_editor_name", {{"path", dir / "photo.jpg"}}).json(), "Krita");
}

}  // namespace
}  // namespace albora

#include <gtest/gtest.h>

#include <filesystem>

#include "documents/relinking/photo_folder.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/services.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

namespace fs = std::filesystem;

TEST(PhotoFolder, ListsThePhotoFilesByNameWithTheirSizes) {
  testing::TempDir dir;
  testing::write_text(dir / "b.JPG", testing::jpeg_start("12345"));
  testing::write_text(dir / "a.tif", std::string("II*\0", 4));
  // Phone and camera files count by their content too; a "video" under a photo's name does not.
  testing::write_text(dir / "c.HEIC", std::string("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24));
  testing::write_text(dir / "d.nef", std::string("MM\0*\0\0\0\x08", 8));
  testing::write_text(dir / "e.heic", std::string("\0\0\0\x18" "ftypisom\0\0\0\0isommp41", 24));
  testing::write_text(dir / "key.jpg", "-----BEGIN OPENSSH PRIVATE KEY-----\n");
  testing::write_text(dir / "notes.txt", "not a photo");
  testing::write_text(dir / ".jpg", "a hidden name, no extension");
  fs::create_directory(dir.path() / "folder.png");
  fs::create_directory(dir.path() / "inner");
  testing::write_text(dir / "inner/c.jpg", "deeper folders are not searched");
  fs::create_symlink(dir / "b.JPG", dir.path() / "link.gif");

  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table;
  register_photo_folder_commands(table);
  Reply reply = table.dispatch(testing::json_call("list_photo_files", {{"folder", dir.path().string()}}), services);
  ASSERT_TRUE(reply.is_json());
  const Json expected = Json::array({
      {{"path", dir / "a.tif"}, {"name", "a.tif"}, {"size", 4}},
      {{"path", dir / "b.JPG"}, {"name", "b.JPG"}, {"size", 9}},
      {{"path", dir / "c.HEIC"}, {"name", "c.HEIC"}, {"size", 24}},
      {{"path", dir / "d.nef"}, {"name", "d.nef"}, {"size", 8}},
      {{"path", dir / "link.gif"}, {"name", "link.gif"}, {"size", 9}},
  });
  EXPECT_EQ(reply.json(), expected);
}

TEST(PhotoFolder, AFolderThatCannotBeReadFailsWithTheSystemsText) {
  testing::TempDir dir;
  testing::write_text(dir / "file.jpg", "x");
  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table;
  register_photo_folder_commands(table);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {dir / "missing", "No such file or directory (os error 2)"},
      {dir / "file.jpg", "Not a directory (os error 20)"},
  };
  for (const auto& [folder, text] : cases) {
    Reply reply = table.dispatch(testing::json_call("list_photo_files", {{"folder", folder}}), services);
    ASSERT_TRUE(reply.is_error()) << folder;
    EXPECT_EQ(reply.error(), text);
  }
}

TEST(PhotoFolder, KnowsThePhotoExtensionsInAnyCase) {
  for (const char* name : {"a.jpg", "a.JPEG", "a.png", "a.webp", "a.tif", "a.TIFF", "a.gif", "a.bmp", "a.HEIC",
                           "a.heif", "a.hif", "a.avif", "a.CR2", "a.cr3", "a.nef", "a.arw", "a.raf", "a.orf", "a.rw2",
                           "a.dng"}) {
    EXPECT_TRUE(is_photo_file_name(name)) << name;
  }
  for (const char* name : {"a.txt", "jpg", ".jpg", "a.jpg.part", "a."}) EXPECT_FALSE(is_photo_file_name(name)) << name;
}

}  // namespace
}  // namespace albora

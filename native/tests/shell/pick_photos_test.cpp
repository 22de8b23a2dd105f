#include <gtest/gtest.h>

#include "intake/files/pick_photos.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/services.hpp"
#include "shell/utf8.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

TEST(Utf8, TellsTextFromOtherBytes) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"plain.jpg", true},
      {"\xC3\xA9t\xC3\xA9.jpg", true},           // été
      {"\xF0\x9F\x93\xB7.png", true},            // a four-byte emoji
      {"\xE9t\xE9.jpg", false},                  // Latin-1
      {"\xC3", false},                           // cut off
      {"\xC0\xAF", false},                       // overlong
      {"\xED\xA0\x80", false},                   // surrogate
      {"\xF4\x90\x80\x80", false},               // past U+10FFFF
      {"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
}

TEST(PickPhotos, AnswersRecordsInDialogOrderLeavingOutWhatCannotBeText) {
  albora::testing::TempDir dir;
  albora::testing::write_text(dir / "b.jpg", "12345");
  albora::testing::write_text(dir / "a.png", "12");
  ScriptedPlatform platform;
  platform.push({.dialog = "pick", .paths = {dir / "b.jpg", dir / "gone.webp", dir / "\xE9t\xE9.jpg", dir / "a.png", "/"}});
  Services services{platform};
  CommandTable table;
  register_pick_photos_command(table);

  Reply reply = table.dispatch(testing::json_call("pick_photos"), services);
  ASSERT_TRUE(reply.is_json()) << reply.error();
  const Json expected = Json::array({
      {{"path", dir / "b.jpg"}, {"name", "b.jpg"}, {"size", 5}},
      {{"path", dir / "gone.webp"}, {"name", "gone.webp"}, {"size", 0}},
      {{"path", dir / "a.png"}, {"name", "a.png"}, {"size", 2}},
  });
  EXPECT_EQ(reply.json(), expected);

  const auto dialogs = platform.dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  ASSERT_EQ(dialogs[0].filters.size(), 1u);
  EXPECT_EQ(dialogs[0].filters[0].name, "Images");
  EXPECT_EQ(dialogs[0].filters[0].extensions,
            (std::vector<std::string>{"jpg", "jpeg", "png", "webp", "tif", "tiff", "gif", "bmp", "heic", "heif", "hif",
                                      "avif", "cr2", "cr3", "nef", "arw", "raf", "orf", "rw2", "dng"}));
}

TEST(PickPhotos, CancellingAnswersAnEmptyList) {
  ScriptedPlatform platform;
  platform.push({.dialog = "pick", .cancel = true, .paths = {}});
  Services services{platform};
  CommandTable table;
  register_pick_photos_command(table);
  Reply reply = table.dispatch(testing::json_call("pick_photos"), services);
  ASSERT_TRUE(reply.is_json());
  EXPECT_EQ(reply.json(), Json::array());
}

}  // namespace
}  // namespace albora

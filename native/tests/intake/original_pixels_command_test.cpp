/*
 * Runs the original_pixels command through a command table and checks the sizes it reports for
 * files on disk. Each test writes its images to a temporary folder, dispatches a call with their
 * paths and compares the JSON answer. The answer is an array with one element per path, in request
 * order: the upright width and height, or null where no size can be read. Malformed requests must
 * fail as a whole instead.
 */
#include "intake/original_pixels_command.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/services.hpp"

namespace albora {
namespace {

class OriginalPixelsCommand : public ::testing::Test {
 protected:
  void SetUp() override { register_original_pixels_command(table_); }

  Reply call(Json args) {
    Call c;
    c.name = "original_pixels";
    c.args = std::move(args);
    return table_.dispatch(c, services_);
  }

  intake::test::TempDir dir_;
  CommandTable table_;
  ScriptedPlatform platform_;
  // Built from platform_, so platform_ has to stay declared above it: members are initialised in
  // declaration order.
  Services services_{platform_};
};

TEST_F(OriginalPixelsCommand, AnswersEachPathUprightInOrder) {
  ASSERT_EQ(table_.find("original_pixels")->mode, Mode::Task);
  const intake::Image image = intake::test::gradient_image(60, 40);
  const std::string plain = dir_ / "plain.jpg";
  const std::string turned = dir_ / "turned.jpg";
  const std::string png = dir_ / "photo.png";
  // Plain text under a .jpg name, so an answer based on the extension alone would be wrong.
  const std::string text = dir_ / "notes.jpg";
  intake::test::write_file(plain, intake::test::make_jpeg(image));
  intake::test::write_file(turned, intake::test::make_jpeg(image, {.exif = intake::test::exif_block(6)}));
  intake::test::write_file(png, intake::test::make_png(image));
  intake::test::write_file(text, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'});

  // One unreadable path must not fail the others or shift their places. The absent file, the text
  // file and the folder each give null, while the turned photo, stored 60 x 40 with orientation 6,
  // is reported as 40 x 60.
  const Reply reply = call({{"paths", {plain, turned, dir_ / "gone.jpg", text, png, dir_.path()}}});
  ASSERT_TRUE(reply.is_json()) << (reply.is_error() ? reply.error() : "");
  const Json expected = Json::array({Json{{"width", 60}, {"height", 40}}, Json{{"width", 40}, {"height", 60}}, nullptr, nullptr,
                                     Json{{"width", 60}, {"height", 40}}, nullptr});
  EXPECT_EQ(reply.json(), expected);
}

// libtiff writes the directory after the pixels: past the head the command reads first.
TEST_F(OriginalPixelsCommand, ReadsATiffDirectoryThatFollowsItsPixels) {
  const intake::test::FileBytes tiff = intake::test::make_tiff(intake::test::gradient_image(400, 300), 6);
  // Guards the premise of the test: a small file might fit into the first read whole, and the
  // later directory would then not be put to the test.
  ASSERT_GT(tiff.size(), 300'000u);
  const std::string path = dir_ / "turned.tif";
  intake::test::write_file(path, tiff);
  const Reply reply = call({{"paths", {path}}});
  ASSERT_TRUE(reply.is_json()) << (reply.is_error() ? reply.error() : "");
  EXPECT_EQ(reply.json(), Json::array({Json{{"width", 300}, {"height", 400}}}));
}

// A string in place of the list, no list at all and a list of 257 paths are each refused with an
// error for the whole call, not with nulls.
TEST_F(OriginalPixelsCommand, RefusesMalformedOrOversizedRequests) {
  EXPECT_TRUE(call({{"paths", "one.jpg"}}).is_error());
  EXPECT_TRUE(call(Json::object()).is_error());
  EXPECT_TRUE(call({{"paths", std::vector<std::string>(257, "x.jpg")}}).is_error());
}

}  // namespace
}  // namespace albora

/*
 * Runs the photo_facts command through a command table and checks the capture time, modification
 * time and focus point it gives for each path. The fixture sends the rendition cache into its
 * temporary folder before a call is made. One test lays out a drawn photo with a known file time,
 * an absent file and a text file, and expects one object for each in request order. Another
 * expects malformed requests to fail as a whole.
 */
#include "intake/photo_facts_command.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "fixtures.hpp"
#include "intake/cache/cache_directory.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/services.hpp"

namespace albora {
namespace {

class PhotoFactsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    register_photo_facts_command(table_);
    intake::set_rendition_cache_directory_override(dir_ / "cache");
  }
  // The override is set through a free function, not held by the fixture, so it would otherwise
  // outlast this test and reach later ones in the same process.
  void TearDown() override { intake::set_rendition_cache_directory_override(""); }

  Reply call(Json args) {
    Call c;
    c.name = "photo_facts";
    c.args = std::move(args);
    return table_.dispatch(c, services_);
  }

  intake::test::TempDir dir_;
  CommandTable table_;
  ScriptedPlatform platform_;
  Services services_{platform_};
};

TEST_F(PhotoFactsCommand, AnswersEveryPathInOrderAndLeavesOutWhatCannotBeRead) {
  ASSERT_EQ(table_.find("photo_facts")->mode, Mode::Task);
  // A white disc at the left of a dark photo without EXIF, its file dated 2001-09-09.
  intake::Image image(600, 300, 3);
  for (std::uint32_t y = 0; y < 300; ++y) {
    for (std::uint32_t x = 0; x < 600; ++x) {
      // The disc has its centre at (120, 150) and a radius of 50. The 120.0 makes the subtraction
      // a floating-point one; unsigned x would wrap around left of the centre.
      const bool disc = (x - 120.0) * (x - 120.0) + (y - 150.0) * (y - 150.0) < 50 * 50;
      std::uint8_t* p = image.row(y) + x * 3;
      p[0] = p[1] = p[2] = disc ? 250 : 30;
    }
  }
  const std::string photo = dir_ / "disc.jpg";
  intake::test::write_file(photo, intake::test::make_jpeg(image));
  // Access time first, modification time second. The command answers in milliseconds, so
  // 1,000,000,000 s and 250,000,000 ns become 1,000,000,000,250. The times are set after the
  // write, which would otherwise replace them.
  const struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 250'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), times, 0), 0);
  const std::string text = dir_ / "notes.jpg";
  intake::test::write_file(text, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'});

  const Reply reply = call({{"paths", {photo, dir_ / "gone.jpg", text}}});
  ASSERT_TRUE(reply.is_json()) << (reply.is_error() ? reply.error() : "");
  const Json& answer = reply.json();
  ASSERT_EQ(answer.size(), 3u);
  EXPECT_TRUE(answer[0]["captured"].is_null());
  EXPECT_EQ(answer[0]["modified"], 1'000'000'000'250);
  // The disc's centre as a fraction of the image: 120 / 600 = 0.2 and 150 / 300 = 0.5. The
  // tolerances allow 48 pixels across and 30 down.
  EXPECT_NEAR(answer[0]["focus"]["x"].get<double>(), 0.2, 0.08);
  EXPECT_NEAR(answer[0]["focus"]["y"].get<double>(), 0.5, 0.1);
  // An absent file still gets an object with all three keys, so callers can match answers to paths
  // by index.
  EXPECT_EQ(answer[1], (Json{{"captured", nullptr}, {"modified", nullptr}, {"focus", nullptr}}));
  // Not a photo: its time is known, its focus is not.
  EXPECT_FALSE(answer[2]["modified"].is_null());
  EXPECT_TRUE(answer[2]["focus"].is_null());
}

TEST_F(PhotoFactsCommand, RefusesMalformedOrOversizedRequests) {
  EXPECT_TRUE(call({{"paths", "one.jpg"}}).is_error());
  EXPECT_TRUE(call(Json::object()).is_error());
  EXPECT_TRUE(call({{"paths", std::vector<std::string>(257, "x.jpg")}}).is_error());
}

}  // namespace
}  // namespace albora

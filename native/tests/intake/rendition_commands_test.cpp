/*
 * Runs the rendition commands through a command table, from JSON arguments or a binary body to the
 * bundle that comes back. import_renditions reads a path and goes through the disk cache,
 * import_renditions_from_bytes takes the photo in the body with its limits in headers and stores
 * nothing, and prepare_renditions announces paths ahead of the requests. The fixture writes one
 * photo and directs the cache into its temporary folder, so counting the names there shows what
 * was stored.
 */
#include "intake/rendition_commands.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "intake/cache/cache_directory.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/services.hpp"

namespace albora {
namespace {

using intake::test::FileBytes;

class RenditionCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    register_rendition_commands(table_);
    intake::set_rendition_cache_directory_override(dir_ / "cache");
    photo_ = dir_ / "photo.jpg";
    // At 2000 x 1000 the photo is larger than all limits used below, and an expected height is
    // always half the width.
    intake::test::write_file(photo_, intake::test::make_jpeg(intake::test::random_image(2000, 1000, 3, 21)));
  }
  // The override is not part of the fixture and would otherwise stay in force for later tests in
  // the process.
  void TearDown() override { intake::set_rendition_cache_directory_override(""); }

  Reply path_call(Json args) {
    Call call;
    call.name = "import_renditions";
    call.args = std::move(args);
    return table_.dispatch(call, services_);
  }

  // Without a body the call carries an empty JSON object instead, which is how a request of the
  // wrong kind is made. An empty body still counts as a body.
  Reply bytes_call(std::optional<Bytes> body, std::map<std::string, std::string> headers = {}) {
    Call call;
    call.name = "import_renditions_from_bytes";
    if (body) {
      call.body = std::move(body);
    } else {
      call.args = Json::object();
    }
    call.headers = std::move(headers);
    return table_.dispatch(call, services_);
  }

  intake::test::TempDir dir_;
  std::string photo_;
  CommandTable table_;
  ScriptedPlatform platform_;
  Services services_{platform_};
};

TEST_F(RenditionCommands, RenditionsAreTasksAndAnnouncingIsInline) {
  for (const char* name : {"import_renditions", "import_renditions_from_bytes"}) {
    const CommandEntry* entry = table_.find(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->mode, Mode::Task) << name;
  }
  ASSERT_NE(table_.find("prepare_renditions"), nullptr);
  EXPECT_EQ(table_.find("prepare_renditions")->mode, Mode::Inline);
}

TEST_F(RenditionCommands, AnnouncedPhotosAreReadAheadAndAnsweredOnce) {
  Call prepare;
  prepare.name = "prepare_renditions";
  // One of the two paths does not exist. Announcing it is no error: the reply is null all the
  // same, and the failure appears only when that photo is requested.
  prepare.args = {{"paths", {photo_, dir_ / "gone.jpg"}}, {"thumbMax", 400}, {"displayMax", 0}};
  const Reply announced = table_.dispatch(prepare, services_);
  ASSERT_TRUE(announced.is_json());
  EXPECT_TRUE(announced.json().is_null());

  const Reply made = path_call({{"path", photo_}, {"thumbMax", 400}, {"displayMax", 0}});
  ASSERT_TRUE(made.is_bytes()) << (made.is_error() ? made.error() : "");
  EXPECT_EQ(intake::test::split_bundle(made.bytes()).width, 400u);
  EXPECT_EQ(dir_.names("cache").size(), 1u);  // made once, by whichever came first
  // A photo the read-ahead could not make still fails with its own error when asked for.
  const Reply missing = path_call({{"path", dir_ / "gone.jpg"}, {"thumbMax", 400}, {"displayMax", 0}});
  ASSERT_TRUE(missing.is_error());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");

  // The first set gives a string where a list is needed, the second leaves out thumbMax.
  // Announcing checks its arguments although it does not report on the photos.
  for (const Json& args : {Json{{"paths", photo_}, {"thumbMax", 400}, {"displayMax", 0}},
                           Json{{"paths", {photo_}}, {"displayMax", 0}}}) {
    prepare.args = args;
    const Reply refused = table_.dispatch(prepare, services_);
    ASSERT_TRUE(refused.is_error()) << args.dump();
    EXPECT_EQ(refused.error().rfind("invalid args `", 0), 0u) << refused.error();
  }
}

TEST_F(RenditionCommands, PathRequestsAnswerWithBytesAndRepeatFromTheCache) {
  const Reply first = path_call({{"path", photo_}, {"thumbMax", 400}, {"displayMax", 1400}});
  ASSERT_TRUE(first.is_bytes()) << (first.is_error() ? first.error() : "");
  const auto parts = intake::test::split_bundle(first.bytes());
  EXPECT_EQ(parts.width, 1400u);
  EXPECT_EQ(parts.height, 700u);
  // Both renditions are in one bundle, so one request leaves one entry.
  EXPECT_EQ(dir_.names("cache").size(), 1u);
  const Reply second = path_call({{"path", photo_}, {"thumbMax", 400}, {"displayMax", 1400}});
  ASSERT_TRUE(second.is_bytes());
  EXPECT_EQ(second.bytes(), first.bytes());
}

TEST_F(RenditionCommands, MissingFileFailsButItsBytesSucceed) {
  const Reply missing = path_call({{"path", dir_ / "gone.jpg"}, {"thumbMax", 400}, {"displayMax", 0}});
  ASSERT_TRUE(missing.is_error());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  const Reply from_bytes = bytes_call(intake::test::read_file(photo_));
  EXPECT_TRUE(from_bytes.is_bytes());
}

TEST_F(RenditionCommands, ArgumentsAreCheckedBeforeAnyWork) {
  // Each set has one wrong argument, so the key named in the error is certain. The text "400" is
  // not converted to a number, and 4294967296 is 2^32, one more than 32 bits can hold; cut down to
  // 32 bits it would pass as 0.
  const std::vector<std::pair<Json, std::string>> cases = {
      {{{"thumbMax", 400}, {"displayMax", 0}}, "path"},
      {{{"path", photo_}, {"displayMax", 0}}, "thumbMax"},
      {{{"path", photo_}, {"thumbMax", "400"}, {"displayMax", 0}}, "thumbMax"},
      {{{"path", photo_}, {"thumbMax", 400}, {"displayMax", -1}}, "displayMax"},
      {{{"path", photo_}, {"thumbMax", 4294967296LL}, {"displayMax", 0}}, "thumbMax"},
      {{{"path", 7}, {"thumbMax", 400}, {"displayMax", 0}}, "path"},
  };
  for (const auto& [args, key] : cases) {
    const Reply reply = path_call(args);
    ASSERT_TRUE(reply.is_error()) << args.dump();
    EXPECT_EQ(reply.error().rfind("invalid args `" + key + "` for command `import_renditions`", 0), 0u)
        << reply.error();
  }
  // Several of the sets name a real photo, so an entry here would mean that work began before all
  // arguments were checked.
  EXPECT_TRUE(dir_.names("cache").empty());
}

TEST_F(RenditionCommands, BytesRequestsUseHeaderSizesOrTheirDefaults) {
  const Bytes photo = intake::test::read_file(photo_);
  struct Case {
    std::map<std::string, std::string> headers;
    // display_length_zero tells whether the display file should be empty, which is so when its
    // limit is 0. Width and height are then the thumbnail's.
    std::uint32_t width, height, display_length_zero;
  };
  // A leading plus sign is accepted, so "+300" gives 300 x 150. A limit of "-5" is not taken as 0,
  // which would drop the display file, but falls back to 1600 and gives 1600 x 800.
  const std::vector<Case> cases = {
      {{}, 1600, 800, false},                                                  // defaults 400 and 1600
      {{{"x-thumb-max", "400"}, {"x-display-max", "1400"}}, 1400, 700, false},
      {{{"x-display-max", "0"}}, 400, 200, true},                              // thumbnail only
      {{{"x-thumb-max", "+300"}, {"x-display-max", "0"}}, 300, 150, true},
      {{{"x-thumb-max", " 400"}, {"x-display-max", "-5"}}, 1600, 800, false},  // bad values: defaults
      {{{"X-Display-Max", "0"}}, 400, 200, true},                              // names in any case
  };
  for (const Case& c : cases) {
    const Reply reply = bytes_call(photo, c.headers);
    ASSERT_TRUE(reply.is_bytes()) << (reply.is_error() ? reply.error() : "");
    const auto parts = intake::test::split_bundle(reply.bytes());
    EXPECT_EQ(parts.width, c.width);
    EXPECT_EQ(parts.height, c.height);
    EXPECT_EQ(parts.display.empty(), c.display_length_zero);
  }
  EXPECT_TRUE(dir_.names("cache").empty());  // nothing is cached
}

TEST_F(RenditionCommands, BytesRequestNeedsABinaryBody) {
  // The header is valid, so the lack of a body is the one reason to refuse.
  const Reply reply = bytes_call(std::nullopt, {{"x-display-max", "0"}});
  ASSERT_TRUE(reply.is_error());
  EXPECT_EQ(reply.error(), "expected binary body");
}

TEST_F(RenditionCommands, DecodeErrorsReachTheCaller) {
  // An empty body passes the check for a binary body and reaches the decoder, whose own message
  // has to come back unchanged.
  const Reply reply = bytes_call(Bytes{});
  ASSERT_TRUE(reply.is_error());
  EXPECT_EQ(reply.error(), "The image format could not be determined");
}

}  // namespace
}  // namespace albora

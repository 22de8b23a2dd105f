/*
 * Calls export_rendition through a command table, once with a real PNG on disk and then with
 * missing arguments and a missing file. Success is answered with the bytes of an image, failure
 * with an error text.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "intake/encoders/image_encoder.hpp"
#include "output/export_rendition_command.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/services.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

using testing::json_call;

class ExportRenditionCommand : public ::testing::Test {
 protected:
  ExportRenditionCommand() { register_export_rendition_command(table); }
  Reply call(Json args) { return table.dispatch(json_call("export_rendition", std::move(args)), services); }

  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table;
};

TEST_F(ExportRenditionCommand, IsATaskAndAnswersWithTheImageFile) {
  // Has to be fatal, since the next line dereferences the entry.
  ASSERT_NE(table.find("export_rendition"), nullptr);
  EXPECT_EQ(table.find("export_rendition")->mode, Mode::Task);
  // A small logo with transparency, written by the engine's own encoder.
  intake::Image logo(4, 4, 4);
  std::fill(logo.data(), logo.data() + logo.size_bytes(), std::uint8_t{128});
  std::vector<std::uint8_t> png;
  intake::encode_png(logo, png);
  testing::TempDir dir;
  const std::string path = dir / "logo.png";
  testing::write_text(path, std::string(png.begin(), png.end()));
  Reply r = call({{"path", path}, {"longSide", 64}});
  ASSERT_TRUE(r.is_bytes()) << r.error();
  // The first four bytes of the PNG signature are enough to show that a logo with transparency
  // comes back as PNG, a format that can hold it.
  EXPECT_EQ(Bytes(r.bytes().begin(), r.bytes().begin() + 4), (Bytes{0x89, 'P', 'N', 'G'}));
}

TEST_F(ExportRenditionCommand, ArgumentAndFileErrorsAreErrorTexts) {
  testing::TempDir dir;
  struct Case {
    Json args;
    std::string error_part;
  } cases[] = {
      {{{"longSide", 10}}, "path"},
      {{{"path", dir / "x.jpg"}}, "longSide"},
      {{{"path", dir / "missing.jpg"}, {"longSide", 10}}, "No such file or directory (os error 2)"},
  };
  // The first two rows each lack the argument their error must mention; the third has both and
  // fails only at the file. A part of the text is enough to match.
  for (const Case& c : cases) {
    Reply r = call(c.args);
    ASSERT_TRUE(r.is_error()) << c.args.dump();
    EXPECT_NE(r.error().find(c.error_part), std::string::npos) << r.error();
  }
}

}  // namespace
}  // namespace albora

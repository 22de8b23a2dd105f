// Camera RAW originals in a print: a file LibRaw develops prints from its raw data; one it
// cannot develop prints from the camera's embedded preview, and the outcome counts it with the
// photos printed from previews, so the run's end message says so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "camera_fixtures.hpp"
#include "compositor_fixtures.hpp"
#include "output/compositor/compose_spread.hpp"

namespace albora::output {
namespace {

using nlohmann::json;

int distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

PrintPlan one_frame_plan(const std::string& path) {
  json plan = {{"width", 100},
               {"height", 100},
               {"items",
                {{{"type", "fill"}, {"x", 0}, {"y", 0}, {"w", 100}, {"h", 100}, {"color", "#ffffff"}},
                 {{"type", "photo"},
                  {"photoId", "p"},
                  {"clip", {{"x", 0}, {"y", 0}, {"w", 100}, {"h", 100}, {"radius", 0}}},
                  {"fit", {{"kind", "frame"}, {"cx", 50}, {"cy", 50}, {"rotation", 0}, {"sx", 1}, {"sy", 1}}}}}},
               {"photos", {{"p", {{"path", path}, {"longSide", 100}, {"standIn", false}}}}}};
  return parse_print_plan(plan);
}

TEST(ComposeSpreadCameraFiles, AnUndevelopableRawPrintsFromItsPreviewAndIsCounted) {
  const intake::Image picture = test::photo(64, 48, [](auto, auto) { return test::kGreen; });
  // The raw directory states four times the rows its data holds: the mosaic runs out (a cut or
  // damaged file), while the preview the camera wrote is whole.
  const intake::test::DngOptions cut_mosaic{.stated_width = 64, .stated_height = 192};
  struct Case {
    const char* name;
    intake::test::FileBytes file;
    std::vector<std::string> from_previews;
    std::vector<std::string> missing;
  };
  const std::vector<Case> cases = {
      {"developed", intake::test::make_dng(picture), {}, {}},
      {"not developed, with a preview", intake::test::make_dng(picture, cut_mosaic), {"p"}, {}},
      {"not developed, no preview",
       intake::test::make_dng(picture, {.preview = false, .stated_width = 64, .stated_height = 192}),
       {},
       {"p"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(c.file);
    PhotoReader reader;
    reader.original = [&](const std::string& path, std::string&) -> PhotoBytes {
      return path == "/photos/IMG_0001.dng" ? bytes : nullptr;
    };
    SpreadCanvas canvas(100, 100);
    const ComposeOutcome outcome = compose_spread(one_frame_plan("/photos/IMG_0001.dng"), canvas, reader, nullptr);
    EXPECT_EQ(outcome.from_stand_ins, c.from_previews);
    EXPECT_EQ(outcome.missing, c.missing);
    EXPECT_TRUE(outcome.needs.empty());
    if (!c.from_previews.empty()) {
      EXPECT_LE(distance(canvas.at(50, 50), test::kGreen), 12);
    }
    if (!c.missing.empty()) {
      EXPECT_EQ(canvas.at(50, 50), test::kWhite);
    }
  }
}

}  // namespace
}  // namespace albora::output

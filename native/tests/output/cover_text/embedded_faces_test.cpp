#include "output/compositor/text/embedded_faces.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "output/compositor/text/cover_title_painter.hpp"

namespace albora {
std::span<const EmbeddedFile> cover_text_fixture_files();
}

namespace albora::output {
namespace {

TEST(EmbeddedFaces, TheInterfacesStyleSheetsGiveThePrintedTitleItsFaces) {
  auto fonts = std::make_shared<PrintFonts>(false);
  add_embedded_faces(*fonts, cover_text_fixture_files());
  CoverTitlePainter painter(fonts);
  // Marcellus from both range files (one named by a relative url, one by an absolute one), and
  // the variable Fraunces also under the name the cover preset asks for.
  for (const char* family : {"Marcellus", "Fraunces", "Fraunces Variable"}) {
    const std::string text = std::string(family) == "Marcellus" ? "Łódź Ann" : "Ann";
    const nlohmann::json plan = {{"lines", {{{"text", text}, {"size", 40}, {"x", 100}, {"y", 100}, {"align", "left"}}}},
                                 {"color", "#ffffff"}, {"letterSpacing", 0}, {"family", std::string("'") + family + "'"},
                                 {"weight", 400}, {"italic", false}, {"shadow", nullptr}};
    const auto runs = painter.shaped_runs(plan);
    ASSERT_EQ(runs.size(), 1u) << family;
    for (const ShapedRun& run : runs[0]) {
      EXPECT_EQ(run.family, family) << run.text;
      EXPECT_FALSE(run.missing_glyphs) << family << ": " << run.text;
    }
  }
}

}  // namespace
}  // namespace albora::output

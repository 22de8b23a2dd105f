/*
 * Checks cover titles by shaping and painting them with real font files. The fixture reads the
 * interface's style sheets once and shares the resulting fonts among its tests. Each test builds a
 * plan as JSON, then either asks the painter for its shaped runs, to see which face served which
 * text, or paints onto a black canvas and measures the ink left there. The ink's edges and pixel
 * count stand in for position, weight, shadow and opacity, so no reference images are needed.
 */
#include "output/compositor/text/cover_title_painter.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "output/compositor/text/cover_text_commands.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/services.hpp"

namespace albora::output {
namespace {

using nlohmann::json;

const std::string kPackages = ALBORA_FONT_PACKAGES_DIR;

// A file that cannot be opened gives nullopt, which stays distinct from an empty file; the callers
// rely on this to skip or report it.
std::optional<Bytes> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The faces of the interface's style sheets (package/sheet.css), urls relative to the sheet.
int add_sheet(PrintFonts& fonts, const std::string& sheet) {
  // A missing sheet adds 0 faces instead of failing here; the count checked in the suite's set-up
  // is what reveals it.
  const std::string path = kPackages + "/" + sheet;
  const std::optional<Bytes> css = read_file(path);
  if (!css) return 0;
  const auto rules = parse_font_face_rules({reinterpret_cast<const char*>(css->data()), css->size()});
  // Keeps the trailing slash, so a url from the sheet can be appended as it stands.
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  return fonts.add_faces(rules, [&](const std::string& url) { return read_file(folder + url); });
}

// The type is a mere label and is not checked against the bytes, which lets a test present junk as
// a font. GLib allocates the encoded text, hence the g_free once it is copied.
std::string data_url(const Bytes& bytes, const char* type = "font/woff2") {
  gchar* encoded = g_base64_encode(bytes.data(), bytes.size());
  std::string url = std::string("data:") + type + ";base64," + encoded;
  g_free(encoded);
  return url;
}

// x is the anchor that align refers to (left edge, centre or right edge) and y is the baseline,
// not the top of the letters.
json line(const std::string& text, double size, double x, double y, const char* align = "center") {
  return {{"text", text}, {"size", size}, {"font", ""}, {"x", x}, {"align", align}, {"y", y}, {"width", 0}, {"opacity", 1}};
}

// family takes a CSS list, quotes and fallbacks included, as well as a bare name.
json title(const std::string& family, int weight, bool italic, json lines, double spacing = 0) {
  return {{"box", {{"x", 0}, {"y", 0}, {"w", 0}, {"h", 0}}},
          {"lines", std::move(lines)},
          {"align", "center"},
          {"color", "#ffffff"},
          {"letterSpacing", spacing},
          {"family", family},
          {"weight", weight},
          {"italic", italic},
          {"shadow", nullptr}};
}

// Starts as an inverted box, so the first inked pixel sets all four sides. right and bottom lie
// one past the last pixel, which makes right - left the width. With count 0 the sides mean
// nothing, so check the count first.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  long count = 0;
};

// Ink of a colour channel on a black ARGB surface.
Ink ink_of(cairo_surface_t* surface, int channel_shift = 8) {
  // Cairo may still hold drawing back; the flush has to come before the pixels are read directly.
  cairo_surface_flush(surface);
  Ink ink;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
    // The stride is in bytes, so the row is found through the byte pointer and then read as 32-bit
    // pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) {
      // ARGB32 keeps red at shift 16, green at 8 and blue at 0. The threshold drops faint
      // antialiased edges, so the box follows pixels that are at least about half covered.
      if (((row[x] >> channel_shift) & 0xff) > 127) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x + 1);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y + 1);
        ++ink.count;
      }
    }
  }
  return ink;
}

struct Canvas {
  cairo_surface_t* surface;
  cairo_t* cr;
  Canvas(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface)) {
    // Opaque black beneath makes a channel's value grow with the text's coverage alone.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
  }
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

// The fonts are static because reading them is slow work to repeat for each test. They are shared
// state: the font uploaded in one test stays registered for those that run after it.
class CoverTitlePainterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fonts_ = std::make_shared<PrintFonts>(false);
    int added = 0;
    for (const char* sheet : {"@fontsource/marcellus/400.css", "@fontsource/bodoni-moda/500.css", "@fontsource/bodoni-moda/700.css",
                              "@fontsource/bodoni-moda/500-italic.css"}) {
      added += add_sheet(*fonts_, sheet);
    }
    ASSERT_GT(added, 6) << "the interface's font packages are missing under " << kPackages;
  }
  // Releases the fonts when the suite ends instead of leaving them to static destruction.
  static void TearDownTestSuite() { fonts_.reset(); }
  static std::shared_ptr<PrintFonts> fonts_;
};
std::shared_ptr<PrintFonts> CoverTitlePainterTest::fonts_;

TEST_F(CoverTitlePainterTest, BoldAndItalicComeFromTheBundledFacesOfThatWeightAndStyle) {
  CoverTitlePainter painter(fonts_);
  struct Case {
    int weight;
    bool italic;
  };
  long regular_ink = 0;
  // The regular face must come first: its ink is the measure for the bold one.
  for (const Case c : {Case{500, false}, Case{700, false}, Case{500, true}}) {
    SCOPED_TRACE(testing::Message() << c.weight << (c.italic ? " italic" : ""));
    const json plan = title("'Bodoni Moda', serif", c.weight, c.italic, json::array({line("Anna Ben", 80, 300, 120)}));
    const auto runs = painter.shaped_runs(plan);
    ASSERT_EQ(runs.size(), 1u);
    // A single run means the whole line came from one face; a fallback for some letter would split
    // it.
    ASSERT_EQ(runs[0].size(), 1u);
    EXPECT_EQ(runs[0][0].family, "Bodoni Moda");
    EXPECT_EQ(runs[0][0].italic, c.italic);
    EXPECT_EQ(runs[0][0].weight, c.weight);
    EXPECT_FALSE(runs[0][0].missing_glyphs);
    Canvas canvas(600, 200);
    ASSERT_EQ(painter.paint(canvas.cr, plan), std::nullopt);
    const Ink ink = ink_of(canvas.surface);
    if (c.weight == 500 && !c.italic) {
      regular_ink = ink.count;
    }
    // The bold face draws visibly heavier strokes than the regular one.
    if (c.weight == 700) {
      // At least a tenth more ink: if the regular text covers 10000 pixels, the bold one needs
      // more than 11000.
      EXPECT_GT(ink.count, regular_ink * 11 / 10);
    }
  }
}

TEST_F(CoverTitlePainterTest, EveryCharacterIsShapedFromTheChosenFaceItsRangeFileIncluded) {
  CoverTitlePainter painter(fonts_);
  // Ł, Ź, ő and č lie above U+00FF and need the extended range's file, while Ó and the plain
  // letters are in the basic one.
  const json plan = title("'Marcellus', serif", 400, false, json::array({line("ŁÓDŹ ő č Ann", 60, 300, 100)}));
  const auto runs = painter.shaped_runs(plan);
  ASSERT_EQ(runs.size(), 1u);
  std::string shaped;
  for (const ShapedRun& run : runs[0]) {
    EXPECT_EQ(run.family, "Marcellus") << run.text;
    EXPECT_FALSE(run.missing_glyphs) << run.text;
    shaped += run.text;
  }
  // Joining the runs shows that no character was lost, repeated or moved where the text was split.
  EXPECT_EQ(shaped, "ŁÓDŹ ő č Ann");

  // Without the file of the extended Latin range the same letters have no glyph: the check
  // above sees the range file at work, not a lenient match.
  auto latin_only = std::make_shared<PrintFonts>(false);
  const std::string folder = kPackages + "/@fontsource/marcellus/files/";
  // A rule written by hand for the basic range alone, with the url relative to the files folder.
  FontFaceRule rule{"Marcellus", 400, 400, false, "marcellus-latin-400-normal.woff2", {{0x0, 0xFF}}};
  ASSERT_EQ(latin_only->add_faces(std::vector{rule}, [&](const std::string& url) { return read_file(folder + url); }), 1);
  bool missing = false;
  const auto fallback = CoverTitlePainter(latin_only).shaped_runs(plan);
  ASSERT_EQ(fallback.size(), 1u);
  for (const ShapedRun& run : fallback[0]) missing = missing || run.missing_glyphs;
  EXPECT_TRUE(missing);
}

TEST_F(CoverTitlePainterTest, AnUploadedFontPrintsUnderItsContentAliasAndOnlyWholeFontsAreKept) {
  const std::optional<Bytes> file = read_file(kPackages + "/@fontsource/italiana/files/italiana-latin-400-normal.woff2");
  ASSERT_TRUE(file);
  const std::string url = data_url(*file);

  CommandTable table;
  // The command is given the suite's own fonts, so what it registers can be used by the painter
  // below.
  register_cover_text_commands(table, [] { return fonts_; });
  ScriptedPlatform platform;
  Services services(platform);
  // The body is the text of the data url, not the decoded font; the alias is computed from that
  // same text.
  Call call{"register_print_font", std::nullopt, Bytes(url.begin(), url.end()), {}, std::nullopt};
  const Reply reply = table.dispatch(call, services);
  ASSERT_FALSE(reply.is_error()) << reply.error();
  const std::string alias = reply.json().at("family");
  EXPECT_EQ(alias, uploaded_font_alias(url));
  EXPECT_TRUE(fonts_->has_upload(alias));

  CoverTitlePainter painter(fonts_);
  // Marcellus stands second as a fallback. A run reporting the alias therefore shows that the
  // uploaded font itself was found and used.
  const auto runs = painter.shaped_runs(title("'" + alias + "', 'Marcellus', serif", 400, false, json::array({line("Summer", 60, 300, 100)})));
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_FALSE(runs[0].empty());
  EXPECT_EQ(runs[0][0].family, alias);
  EXPECT_FALSE(runs[0][0].missing_glyphs);

  // Half of a real font still begins like one, so a check of its first bytes would not be enough
  // to refuse it.
  Bytes truncated(file->begin(), file->begin() + static_cast<long>(file->size() / 2));
  const std::vector<std::string> refused = {
      "", "not a data address", "data:font/woff2,raw", "data:font/ttf;base64,AAEAAA==", "data:font/ttf;base64,@@@@",
      data_url(truncated), data_url(Bytes(4000, 0x41), "font/ttf")};
  for (const std::string& bad : refused) {
    Call refused_call{"register_print_font", std::nullopt, Bytes(bad.begin(), bad.end()), {}, std::nullopt};
    EXPECT_TRUE(table.dispatch(refused_call, services).is_error()) << bad.substr(0, 40);
  }
  // A call with JSON arguments and no body must be answered with an error too.
  EXPECT_TRUE(table.dispatch(Call{"register_print_font", json::object(), std::nullopt, {}, std::nullopt}, services).is_error());
}

TEST_F(CoverTitlePainterTest, EachLineLandsOnItsAnchorAndBaseline) {
  CoverTitlePainter painter(fonts_);
  const double size = 80;
  const double x = 400;
  const double y = 150;
  struct Case {
    const char* align;
    double spacing;
  };
  for (const Case c : {Case{"left", 0}, Case{"center", 0}, Case{"right", 0}, Case{"left", 12}, Case{"right", 12}}) {
    SCOPED_TRACE(testing::Message() << c.align << " spacing " << c.spacing);
    Canvas canvas(800, 250);
    ASSERT_EQ(painter.paint(canvas.cr, title("'Marcellus', serif", 400, false, json::array({line("HIH", size, x, y, c.align)}), c.spacing)),
              std::nullopt);
    const Ink ink = ink_of(canvas.surface);
    ASSERT_GT(ink.count, 0);
    // H and I stand on the baseline with straight sides: the ink's edges are the anchor's, within
    // the side bearing (a few hundredths of the size).
    const double slack = 0.08 * size;
    EXPECT_NEAR(ink.bottom, y, 2);
    const std::string align = c.align;
    // CSS puts the spacing after the last letter too: a right-aligned line's ink ends one
    // spacing before its edge.
    const double expected = align == "left" ? ink.left : align == "center" ? (ink.left + ink.right) / 2.0 : ink.right + c.spacing;
    EXPECT_NEAR(expected, x, slack);
    if (c.spacing > 0) {
      EXPECT_GT(ink.right - ink.left, 3 * c.spacing);
    }
  }

  // A wrapped block: each planned line is drawn once, where planned, never wrapped again.
  Canvas canvas(800, 400);
  // Each line is planned with width 0, which must not make it wrap. A wrapped first line would be
  // narrower than 500 pixels or push ink below the second baseline at 170.
  const json lines = json::array({line("HIH HIH HIH HIH HIH", 60, 400, 100), line("HIH", 60, 400, 170)});
  ASSERT_EQ(painter.paint(canvas.cr, title("Marcellus", 400, false, lines)), std::nullopt);
  const Ink ink = ink_of(canvas.surface);
  EXPECT_NEAR(ink.bottom, 170, 2);
  EXPECT_GT(ink.right - ink.left, 500);
}

TEST_F(CoverTitlePainterTest, ShadowAndOpacityAsPlanned) {
  CoverTitlePainter painter(fonts_);
  json plan = title("Marcellus", 400, false, json::array({line("HIH", 60, 200, 100)}));
  // Red shadow and green text keep to separate channels, so each can be measured alone in one
  // painting. The shadow falls 60 below and should end near 160, inside the 250-pixel canvas.
  plan["shadow"] = {{"color", "rgba(255, 0, 0, 1)"}, {"blur", 6}, {"offsetX", 0}, {"offsetY", 60}};
  plan["color"] = "#00ff00";
  Canvas canvas(400, 250);
  ASSERT_EQ(painter.paint(canvas.cr, plan), std::nullopt);
  const Ink green = ink_of(canvas.surface, 8);
  const Ink red = ink_of(canvas.surface, 16);
  ASSERT_GT(red.count, 0);
  // The allowance of 6 covers the blur, which softens the shadow's lower edge.
  EXPECT_NEAR(red.bottom - green.bottom, 60, 6);

  // 0.4 × 255 = 102, below the threshold of 127, so text painted at the planned opacity counts no
  // green ink.
  plan["lines"][0]["opacity"] = 0.4;
  Canvas faint(400, 250);
  ASSERT_EQ(painter.paint(faint.cr, plan), std::nullopt);
  EXPECT_EQ(ink_of(faint.surface, 8).count, 0);  // no green channel above half
}

TEST_F(CoverTitlePainterTest, UnreadablePlansAreRefusedWithATextAndDrawNothing) {
  CoverTitlePainter painter(fonts_);
  const json good = title("Marcellus", 400, false, json::array({line("A", 40, 100, 100)}));
  // Each pair replaces the value at one JSON pointer in a fresh copy of a good plan. The shadow
  // case gives a colour but none of the other fields.
  const std::vector<std::pair<const char*, json>> edits = {
      {"/lines", "x"},          {"/lines/0/size", -1},          {"/lines/0/x", 1e300},
      {"/lines/0/align", "up"}, {"/lines/0/text", 5},           {"/color", "blue"},
      {"/weight", 0},           {"/shadow", {{"color", "#000"}}}, {"/family", json::array()},
  };
  for (const auto& [pointer, value] : edits) {
    json plan = good;
    plan[json::json_pointer(pointer)] = value;
    Canvas canvas(200, 200);
    EXPECT_TRUE(painter.paint(canvas.cr, plan).has_value()) << pointer;
    // The error alone is not enough: the canvas must still be black, so a refusal may not come
    // after part of the title was drawn.
    EXPECT_EQ(ink_of(canvas.surface).count, 0) << pointer;
  }
  Canvas canvas(200, 200);
  EXPECT_TRUE(painter.paint(canvas.cr, json("not a plan")).has_value());
}

}  // namespace
}  // namespace albora::output

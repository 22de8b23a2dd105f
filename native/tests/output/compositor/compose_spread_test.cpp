// The compositor over a small table of plans, checked by pixel probes: where each photo lands
// (turned, flipped, cropped), the anti-aliased rounded corner, the empty frame's outline, the
// badge, exact fill colours, grain, and what happens when an original cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "compositor_fixtures.hpp"
#include "intake/colour/srgb_conversion.hpp"
#include "intake/colour/standard_profiles.hpp"
#include "output/compositor/compose_spread.hpp"
#include "output/compositor/icc_embedding.hpp"
#include "output/compositor/photo_placement.hpp"

namespace albora::output {
namespace {

using nlohmann::json;
using namespace test;

int distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Photos by path for the reader; an unknown path cannot be read.
struct Files {
  std::map<std::string, PhotoBytes> originals;
  std::map<std::string, PhotoBytes> stand_ins;
  int reads = 0;

  PhotoReader reader() {
    PhotoReader r;
    r.original = [this](const std::string& path, std::string& why) -> PhotoBytes {
      ++reads;
      auto it = originals.find(path);
      if (it == originals.end()) {
        why = "No such file or directory";
        return nullptr;
      }
      return it->second;
    };
    r.stand_in = [this](const std::string& id) -> PhotoBytes {
      auto it = stand_ins.find(id);
      return it == stand_ins.end() ? nullptr : it->second;
    };
    return r;
  }
};

json white_spread(int w, int h, json items) {
  json all = json::array({{{"type", "fill"}, {"x", 0}, {"y", 0}, {"w", w}, {"h", h}, {"color", "#ffffff"}}});
  for (auto& item : items) all.push_back(item);
  return {{"width", w}, {"height", h}, {"items", all}, {"photos", json::object()}};
}

json frame_photo(const std::string& id, json clip, json fit) {
  return {{"type", "photo"}, {"photoId", id}, {"clip", clip}, {"fit", fit}};
}

struct Probe {
  int x, y;
  Rgb expected;
  int tolerance;
};

struct Case {
  const char* name;
  json plan;
  std::vector<Probe> probes;
};

TEST(ComposeSpread, PhotosLandWhereThePlanPutsThem) {
  Files files;
  files.originals["/p/halves.png"] = png_file(halves(200, 100));
  files.originals["/p/tall.png"] = png_file(halves(100, 200));
  files.originals["/p/green.png"] = png_file(photo(64, 64, [](auto, auto) { return kGreen; }));
  const json photos = {{"h", {{"path", "/p/halves.png"}, {"longSide", 400}}},
                       {"t", {{"path", "/p/tall.png"}, {"longSide", 400}}},
                       {"g", {{"path", "/p/green.png"}, {"longSide", 100}}}};

  std::vector<Case> cases;
  {
    // A 2:1 photo turned 90° in a 2:1 frame, enlarged by the turn's cover factor (2): the
    // photo's left (red) half comes to the top of the frame.
    json plan = white_spread(300, 200, {frame_photo("h", {{"x", 0}, {"y", 0}, {"w", 200}, {"h", 100}, {"radius", 0}},
                                                    {{"kind", "frame"}, {"cx", 100}, {"cy", 50}, {"rotation", 90},
                                                     {"sx", 2}, {"sy", 2}})});
    cases.push_back({"turned 90°", plan, {{100, 20, kRed, 30}, {100, 80, kBlue, 30}, {250, 150, kWhite, 0}}});
  }
  {
    // Flipped left to right: the blue half shows on the left.
    json plan = white_spread(300, 200, {frame_photo("h", {{"x", 50}, {"y", 50}, {"w", 200}, {"h", 100}, {"radius", 0}},
                                                    {{"kind", "frame"}, {"cx", 150}, {"cy", 100}, {"rotation", 0},
                                                     {"sx", -1}, {"sy", 1}})});
    cases.push_back({"flipped", plan, {{60, 100, kBlue, 10}, {240, 100, kRed, 10}, {20, 20, kWhite, 0}}});
  }
  {
    // A tall photo covers a square frame by its width; moved up by 50 it shows its lower part,
    // still red on the left and blue on the right.
    json plan = white_spread(200, 200, {frame_photo("t", {{"x", 0}, {"y", 0}, {"w", 100}, {"h", 100}, {"radius", 0}},
                                                    {{"kind", "frame"}, {"cx", 50}, {"cy", 0}, {"rotation", 0},
                                                     {"sx", 1}, {"sy", 1}})});
    cases.push_back({"cropped", plan, {{10, 50, kRed, 10}, {90, 50, kBlue, 10}, {150, 50, kWhite, 0}}});
  }
  {
    // An empty frame: a 2-pixel #dddddd outline, nothing inside.
    json plan = white_spread(100, 100, {{{"type", "outline"}, {"x", 10}, {"y", 10}, {"w", 80}, {"h", 80},
                                         {"color", "#dddddd"}, {"lineWidth", 2}}});
    cases.push_back({"outline", plan, {{10, 50, Rgb{0xdd, 0xdd, 0xdd}, 0}, {50, 50, kWhite, 0}, {5, 5, kWhite, 0}}});
  }
  {
    // Fills are exact; a later fill covers an earlier one.
    json plan = white_spread(100, 50, {{{"type", "fill"}, {"x", 50}, {"y", 0}, {"w", 50}, {"h", 50}, {"color", "#1A2b3c"}},
                                       {{"type", "fill"}, {"x", 0}, {"y", 0}, {"w", 50}, {"h", 50}, {"color", "#abc"}}});
    cases.push_back({"fills", plan, {{75, 25, Rgb{0x1a, 0x2b, 0x3c}, 0}, {25, 25, Rgb{0xaa, 0xbb, 0xcc}, 0}}});
  }
  {
    // A proof badge at the frame's corner: font size 22 on a 1000-pixel bitmap, left and top
    // inset by 9, padding 12 across and 7 down; its fill shows left of the number.
    json plan = white_spread(400, 1000, {{{"type", "badge"}, {"number", 7}, {"x", 0}, {"y", 0}}});
    cases.push_back({"badge", plan, {{12, 25, Rgb{0xf5, 0xc5, 0x18}, 0}, {200, 500, kWhite, 0}}});
  }
  {
    // A cover region turned 90° with an offset far beyond its limit: clamped (its corners are
    // checked below); nothing is drawn outside the region.
    json plan = white_spread(300, 200, {frame_photo("h", {{"x", 0}, {"y", 0}, {"w", 150}, {"h", 200}},
                                                    {{"kind", "region"}, {"scale", 1}, {"cropX", 5000}, {"cropY", -5000},
                                                     {"rotation", 90}, {"flipH", false}, {"flipV", false}})});
    cases.push_back({"cover region", plan, {{250, 100, kWhite, 0}, {152, 2, kWhite, 0}}});
  }
  {
    // A logo keeps its proportions inside its square and is not clipped.
    json plan = white_spread(200, 200, {frame_photo("h", nullptr, {{"kind", "logo"}, {"side", 100}, {"cx", 100}, {"cy", 100}})});
    cases.push_back({"logo", plan, {{60, 100, kRed, 10}, {140, 100, kBlue, 10}, {100, 60, kWhite, 0}}});
  }

  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.plan["photos"] = photos;
    const PrintPlan plan = parse_print_plan(c.plan);
    SpreadCanvas canvas(plan.width, plan.height);
    const ComposeOutcome outcome = compose_spread(plan, canvas, files.reader(), nullptr);
    EXPECT_TRUE(outcome.missing.empty());
    for (const Probe& p : c.probes) {
      const Rgb got = canvas.at(p.x, p.y);
      EXPECT_LE(distance(got, p.expected), p.tolerance)
          << "at " << p.x << "," << p.y << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b);
    }
  }
  // The region case: its corners are covered by the photo, not left white.
  json region = white_spread(300, 200, {frame_photo("h", {{"x", 0}, {"y", 0}, {"w", 150}, {"h", 200}},
                                                    {{"kind", "region"}, {"scale", 1}, {"cropX", 5000}, {"cropY", -5000},
                                                     {"rotation", 90}})});
  region["photos"] = photos;
  SpreadCanvas canvas(300, 200);
  compose_spread(parse_print_plan(region), canvas, files.reader(), nullptr);
  for (auto [x, y] : std::initializer_list<std::pair<int, int>>{{1, 1}, {148, 1}, {1, 198}, {148, 198}}) {
    EXPECT_GT(distance(canvas.at(x, y), kWhite), 200) << x << "," << y;
  }
}

TEST(ComposeSpread, RoundedCornersAreAntiAliased) {
  Files files;
  files.originals["/g.png"] = png_file(photo(64, 64, [](auto, auto) { return kGreen; }));
  json plan = white_spread(120, 120, {frame_photo("g", {{"x", 10}, {"y", 10}, {"w", 100}, {"h", 100}, {"radius", 20}},
                                                  {{"kind", "frame"}, {"cx", 60}, {"cy", 60}, {"rotation", 0},
                                                   {"sx", 1}, {"sy", 1}})});
  plan["photos"] = {{"g", {{"path", "/g.png"}, {"longSide", 100}}}};
  SpreadCanvas canvas(120, 120);
  compose_spread(parse_print_plan(plan), canvas, files.reader(), nullptr);
  EXPECT_EQ(canvas.at(10, 10), kWhite);  // outside the arc
  EXPECT_LE(distance(canvas.at(30, 30), kGreen), 6);
  EXPECT_LE(distance(canvas.at(60, 10), kGreen), 6);  // the straight edge is not rounded
  // Along the diagonal the arc crosses at 10 + 20(1 - 1/√2) ≈ 15.9: a pixel there is a blend
  // of the photo and the page, neither one nor the other.
  int blends = 0;
  for (int i = 14; i <= 17; ++i) blends += distance(canvas.at(i, i), kWhite) > 10 && distance(canvas.at(i, i), kGreen) > 10;
  EXPECT_GE(blends, 1);
}

TEST(ComposeSpread, TaggedPhotosPrintInSrgbWhetherReducedOrNot) {
  // Adobe RGB green is more saturated than sRGB can show; the print carries its sRGB value.
  const Rgb adobe_green{30, 200, 40};
  intake::Image one = photo(1, 1, [&](auto, auto) { return adobe_green; });
  ASSERT_EQ(intake::convert_to_srgb(one, intake::adobe_rgb_profile_bytes()), intake::ColourOutcome::Converted);
  const Rgb expected{one.row(0)[0], one.row(0)[1], one.row(0)[2]};
  ASSERT_GT(distance(expected, adobe_green), 20);
  for (const std::uint32_t side : {100u, 400u}) {
    SCOPED_TRACE(side);
    auto png = std::make_shared<std::vector<std::uint8_t>>(*png_file(photo(side, side, [&](auto, auto) { return adobe_green; })));
    embed_icc_in_png(*png, intake::adobe_rgb_profile_bytes());
    Files files;
    files.originals["/a.png"] = png;
    json plan = white_spread(100, 100, {frame_photo("a", {{"x", 0}, {"y", 0}, {"w", 100}, {"h", 100}, {"radius", 0}},
                                                    {{"kind", "frame"}, {"cx", 50}, {"cy", 50}, {"rotation", 0},
                                                     {"sx", 1}, {"sy", 1}})});
    plan["photos"] = {{"a", {{"path", "/a.png"}, {"longSide", 100}}}};
    SpreadCanvas canvas(100, 100);
    compose_spread(parse_print_plan(plan), canvas, files.reader(), nullptr);
    EXPECT_LE(distance(canvas.at(50, 50), expected), 3);
  }
}

TEST(ComposeSpread, UnreadableOriginalsPrintFromTheirStandInsOrAskForThem) {
  const auto with_photo = [](bool page_has_stand_in) {
    json plan = white_spread(100, 100, {frame_photo("p", {{"x", 0}, {"y", 0}, {"w", 100}, {"h", 100}, {"radius", 0}},
                                                    {{"kind", "frame"}, {"cx", 50}, {"cy", 50}, {"rotation", 0},
                                                     {"sx", 1}, {"sy", 1}})});
    plan["photos"] = {{"p", {{"path", "/gone.jpg"}, {"longSide", 100}, {"standIn", page_has_stand_in}}}};
    return parse_print_plan(plan);
  };
  {
    // The page holds a preview but has not sent it: asked for, nothing drawn.
    Files files;
    SpreadCanvas canvas(100, 100);
    const auto outcome = compose_spread(with_photo(true), canvas, files.reader(), nullptr);
    EXPECT_EQ(outcome.needs, std::vector<std::string>{"p"});
    EXPECT_TRUE(outcome.missing.empty());
  }
  {
    // Sent: the frame prints from it, and the outcome says so.
    Files files;
    files.stand_ins["p"] = png_file(photo(20, 20, [](auto, auto) { return kGreen; }));
    SpreadCanvas canvas(100, 100);
    const auto outcome = compose_spread(with_photo(true), canvas, files.reader(), nullptr);
    EXPECT_EQ(outcome.from_stand_ins, std::vector<std::string>{"p"});
    EXPECT_TRUE(outcome.needs.empty());
    EXPECT_LE(distance(canvas.at(50, 50), kGreen), 6);
  }
  {
    // Nothing at all: counted missing, the frame keeps its page's fill.
    Files files;
    SpreadCanvas canvas(100, 100);
    const auto outcome = compose_spread(with_photo(false), canvas, files.reader(), nullptr);
    EXPECT_EQ(outcome.missing, std::vector<std::string>{"p"});
    EXPECT_EQ(canvas.at(50, 50), kWhite);
  }
  {
    // An original that is not a photo at all falls back the same way.
    Files files;
    files.originals["/gone.jpg"] = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
    files.stand_ins["p"] = png_file(photo(20, 20, [](auto, auto) { return kGreen; }));
    SpreadCanvas canvas(100, 100);
    const auto outcome = compose_spread(with_photo(true), canvas, files.reader(), nullptr);
    EXPECT_EQ(outcome.from_stand_ins, std::vector<std::string>{"p"});
  }
}

TEST(ComposeSpread, GrainChangesOnlyItsRegion) {
  json plan = white_spread(200, 100, {{{"type", "fill"}, {"x", 0}, {"y", 0}, {"w", 200}, {"h", 100}, {"color", "#808080"}},
                                      {{"type", "grain"}, {"x", 0}, {"y", 0}, {"w", 100}, {"h", 100}, {"opacity", 0.5},
                                       {"patternScale", 0.25}}});
  Files files;
  SpreadCanvas canvas(200, 100);
  compose_spread(parse_print_plan(plan), canvas, files.reader(), nullptr);
  int varied = 0;
  for (int x = 0; x < 100; x += 7) varied += canvas.at(x, 50) != Rgb{0x80, 0x80, 0x80};
  EXPECT_GT(varied, 5);
  for (int x = 101; x < 200; x += 7) EXPECT_EQ(canvas.at(x, 50), (Rgb{0x80, 0x80, 0x80}));
}

struct RecordingPainter : CoverTextPainter {
  std::vector<json> titles;
  std::optional<std::string> refusal;
  std::optional<std::string> paint(cairo_t* cr, const json& title) override {
    titles.push_back(title);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, 4, 4);
    cairo_fill(cr);
    return refusal;
  }
};

TEST(ComposeSpread, TheTitleBlockGoesToThePainterAsThePageWroteIt) {
  const json title = {{"lines", json::array({{{"text", "Łódź ő č"}, {"size", 40.5}}})}, {"align", "left"}, {"extra", {1, 2}}};
  json plan = white_spread(50, 50, json::array());
  plan["title"] = title;
  Files files;
  RecordingPainter painter;
  SpreadCanvas canvas(50, 50);
  compose_spread(parse_print_plan(plan), canvas, files.reader(), &painter);
  ASSERT_EQ(painter.titles.size(), 1u);
  EXPECT_EQ(painter.titles[0], title);
  EXPECT_EQ(canvas.at(1, 1), (Rgb{0, 0, 0}));  // drawn last, over the fills

  painter.refusal = "unreadable title";
  SpreadCanvas again(50, 50);
  EXPECT_THROW(compose_spread(parse_print_plan(plan), again, files.reader(), &painter), PlanError);

  // No title block: the painter is not called.
  plan.erase("title");
  RecordingPainter unused;
  SpreadCanvas plain(50, 50);
  compose_spread(parse_print_plan(plan), plain, files.reader(), &unused);
  EXPECT_TRUE(unused.titles.empty());
}

}  // namespace
}  // namespace albora::output

namespace albora::output {
namespace {

using nlohmann::json;
using namespace test;

TEST(ComposeSpread, TheBleedSurroundsTheTrimAndEdgeItemsFillIt) {
  // A 100 × 50 trim with 3 pixels of bleed on the left and top and 4 on the right and bottom:
  // items are placed with the trim at 0,0; a fill reaching over the bleed colours the bitmap's
  // corners, one inside the trim leaves the bleed white.
  json plan = {{"width", 100},
               {"height", 50},
               {"bleed", {{"left", 3}, {"top", 3}, {"right", 4}, {"bottom", 4}}},
               {"items",
                {{{"type", "fill"}, {"x", -3}, {"y", -3}, {"w", 53}, {"h", 57}, {"color", "#00c800"}},
                 {{"type", "fill"}, {"x", 50}, {"y", 0}, {"w", 50}, {"h", 50}, {"color", "#0000ff"}}}},
               {"photos", json::object()}};
  const PrintPlan parsed = parse_print_plan(plan);
  ASSERT_EQ(parsed.canvas_width(), 107u);
  ASSERT_EQ(parsed.canvas_height(), 57u);
  SpreadCanvas canvas(parsed.canvas_width(), parsed.canvas_height());
  Files files;
  compose_spread(parsed, canvas, files.reader(), nullptr);
  EXPECT_EQ(canvas.at(0, 0), kGreen);
  EXPECT_EQ(canvas.at(0, 56), kGreen);
  EXPECT_EQ(canvas.at(3 + 75, 3 + 25), kBlue);  // the trim's right half
  EXPECT_EQ(canvas.at(106, 0), kWhite);         // the bleed beyond a fill that stops at the trim
  EXPECT_EQ(canvas.at(3 + 75, 1), kWhite);

  // Bleeds must be whole pixels within bounds, and the whole bitmap within the size limits.
  for (const json& bad : {json{{"left", 1.5}}, json{{"top", -1}}, json{{"right", 5000}}, json("3")}) {
    json p = plan;
    p["bleed"] = bad;
    EXPECT_THROW(parse_print_plan(p), PlanError) << bad.dump();
  }
  json wide = plan;
  wide["width"] = kMaxSpreadSide;
  EXPECT_THROW(parse_print_plan(wide), PlanError);
}

TEST(PhotoPlacement, AFrameReachingIntoTheBleedIsCoveredByItsPhoto) {
  // A photo fitted to its frame inside the trim grows about its centre just enough to cover
  // the clip that reaches into the bleed; one that already covers it is left as it is.
  struct Case {
    const char* name;
    double aspect, rotation, sx;
    Rect box, clip;
    double expected_growth;
  };
  const Rect box{0, 0, 100, 50};
  const std::vector<Case> cases = {
      {"flush 2:1 photo, bleed on the left and top", 2, 0, 1, box, Rect{-5, -5, 105, 55}, 1.2},
      {"flush, bleed on all four sides", 2, 0, 1, box, Rect{-5, -5, 110, 60}, 1.2},
      {"a wide photo already reaching past the frame's sides", 4, 0, 1, box, Rect{-5, 0, 105, 50}, 1},
      {"zoomed in far enough", 2, 0, 1.5, box, Rect{-5, -5, 110, 60}, 1},
      {"turned 90° in a square frame", 1, 90, 1, Rect{0, 0, 50, 50}, Rect{0, -10, 50, 60}, 1.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhotoItem item;
    item.photo_id = "p";
    item.clipped = true;
    item.clip = c.clip;
    item.fit.kind = FitKind::Frame;
    item.fit.cx = c.box.x + c.box.w / 2;
    item.fit.cy = c.box.y + c.box.h / 2;
    item.fit.rotation = c.rotation;
    item.fit.sx = item.fit.sy = c.sx;
    item.fit.boxed = true;
    item.fit.box = c.box;
    const Placement p = place_photo(item, c.aspect);
    EXPECT_NEAR(p.sx / c.sx, c.expected_growth, 1e-9);
    EXPECT_NEAR(p.sy / c.sx, c.expected_growth, 1e-9);
    // The fitted size comes from the box, not the clip.
    EXPECT_NEAR(std::min(p.dw / c.box.w, p.dh / c.box.h), 1, 1e-9);
  }
}

}  // namespace
}  // namespace albora::output

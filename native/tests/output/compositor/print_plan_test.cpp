// Plans come from the page: every malformed or hostile part is refused with a text naming it,
// before anything is allocated.
#include <gtest/gtest.h>

#include "output/compositor/print_plan.hpp"

namespace albora::output {
namespace {

using nlohmann::json;

// The valid plan that the refusal cases start from. They address items by index, so the order
// matters: 0 is the fill, 1 the photo, 2 the badge. Photo "a" must stay listed under photos, as
// one case removes that entry to provoke its error.
json good_plan() {
  return {{"width", 300},
          {"height", 200},
          {"items",
           {{{"type", "fill"}, {"x", 0}, {"y", 0}, {"w", 150}, {"h", 200}, {"color", "#ffffff"}},
            {{"type", "photo"},
             {"photoId", "a"},
             {"clip", {{"x", 10}, {"y", 10}, {"w", 100}, {"h", 50}, {"radius", 4}}},
             {"fit", {{"kind", "frame"}, {"cx", 60}, {"cy", 35}, {"rotation", 0}, {"sx", 1}, {"sy", -1}}}},
            {{"type", "badge"}, {"number", 1}, {"x", 10}, {"y", 10}}}},
          {"photos", {{"a", {{"path", "/photos/a.jpg"}, {"longSide", 400}, {"standIn", true}}}}},
          {"title", nullptr}};
}

TEST(PrintPlan, ReadsAWellFormedPlan) {
  const PrintPlan plan = parse_print_plan(good_plan());
  EXPECT_EQ(plan.width, 300u);
  ASSERT_EQ(plan.items.size(), 3u);
  // std::get throws if the second item was read as another type, so the order of the items is
  // checked here too.
  const auto& photo = std::get<PhotoItem>(plan.items[1]);
  EXPECT_EQ(photo.photo_id, "a");
  EXPECT_DOUBLE_EQ(photo.radius, 4);
  // A negative scale is a flip and has to pass, although a negative width is refused.
  EXPECT_DOUBLE_EQ(photo.fit.sy, -1);
  EXPECT_EQ(plan.photos.at("a").path, "/photos/a.jpg");
  EXPECT_TRUE(plan.photos.at("a").stand_in);
  EXPECT_TRUE(plan.title.is_null());
}

TEST(PrintPlan, RefusesHostileOrMalformedPlans) {
  struct Case {
    const char* name;
    std::function<void(json&)> spoil;
    const char* error;
  };
  // Each case changes one part, and its text must name that part exactly. 70000 exceeds the 65535
  // pixels a JPEG side can have. 60000 × 60000 passes the limit on each side and fails on the
  // total of 3.6 billion pixels.
  const std::vector<Case> cases = {
      {"zero width", [](json& p) { p["width"] = 0; }, "plan.width is out of range"},
      {"side beyond JPEG", [](json& p) { p["height"] = 70000; }, "plan.height is out of range"},
      {"too many pixels", [](json& p) { p["width"] = 60000; p["height"] = 60000; }, "plan is too large"},
      {"width as text", [](json& p) { p["width"] = "300"; }, "plan.width is not a number"},
      {"no items", [](json& p) { p.erase("items"); }, "plan has no items"},
      {"huge coordinate", [](json& p) { p["items"][0]["x"] = 1e300; }, "plan.items[0].x is out of range"},
      {"negative size", [](json& p) { p["items"][0]["w"] = -1; }, "plan.items[0].w is out of range"},
      {"named colour", [](json& p) { p["items"][0]["color"] = "red"; }, "plan.items[0].color is not a colour"},
      {"bad hex", [](json& p) { p["items"][0]["color"] = "#12345g"; }, "plan.items[0].color is not a colour"},
      {"unknown type", [](json& p) { p["items"][0]["type"] = "script"; }, "plan.items[0].type is not a known item"},
      {"huge scale", [](json& p) { p["items"][1]["fit"]["sx"] = 1e9; }, "plan.items[1].fit.sx is out of range"},
      {"unknown fit", [](json& p) { p["items"][1]["fit"]["kind"] = "stretch"; }, "plan.items[1].fit.kind is not a known fit"},
      {"frame without clip", [](json& p) { p["items"][1]["clip"] = nullptr; }, "plan.items[1] needs a clip rectangle"},
      {"photo not listed", [](json& p) { p["photos"] = json::object(); }, "plan.photos has no entry for a"},
      {"path as number", [](json& p) { p["photos"]["a"]["path"] = 5; }, "plan.photos[a].path is not a text"},
      {"plan not an object", [](json& p) { p = json::array(); }, "plan is not an object"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so one case's damage cannot cause the next one's error.
    json plan = good_plan();
    c.spoil(plan);
    try {
      parse_print_plan(plan);
      // Reached when nothing was thrown. An exception other than PlanError is not caught here and
      // fails the test as well.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const PlanError& e) {
      EXPECT_EQ(std::string(e.what()), c.error) << c.name;
    }
  }
}

TEST(PrintPlan, ColoursInBothHexForms) {
  // The short form doubles each digit, so f becomes ff = 255; the long form accepts mixed case.
  EXPECT_EQ(parse_colour("#fff", "c"), (Rgb{255, 255, 255}));
  EXPECT_EQ(parse_colour("#1A2b3C", "c"), (Rgb{0x1a, 0x2b, 0x3c}));
  // Covers a missing #, a wrong digit count, an empty text, values that are not texts, and CSS's
  // function form.
  for (const json& bad : {json("fff"), json("#ffff"), json(""), json(3), json(nullptr), json("rgb(1,2,3)")}) {
    EXPECT_THROW(parse_colour(bad, "c"), PlanError) << bad.dump();
  }
}

}  // namespace
}  // namespace albora::output

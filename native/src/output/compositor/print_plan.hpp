// The plan of one spread as the page sends it: the bitmap's size, what to draw in drawing
// order (fills, photos with their fit, empty-frame outlines, number badges, grain), where each
// photo is read from, and a cover's title block, kept as the page wrote it for the title
// painter. Everything here comes from outside: every number is checked to be finite and within
// bounds before anything is allocated or drawn.
//
// {"width": W, "height": H,   (the trim box)
//  "bleed": {"left", "top", "right", "bottom"}   (optional: whole pixels printed beyond the trim)
//  "items": [    (placed with the trim's top-left at 0,0; the bleed lies at negative and beyond)
//    {"type": "fill", "x", "y", "w", "h", "color": "#rrggbb"},
//    {"type": "photo", "photoId": id, "clip": {"x", "y", "w", "h", "radius"} | null,
//     "fit": {"kind": "frame", "cx", "cy", "rotation", "sx", "sy", "box"?}
//          | {"kind": "region", "scale", "cropX", "cropY", "rotation", "flipH", "flipV", "box"?}
//          | {"kind": "logo", "side", "cx", "cy"}},
//    {"type": "outline", "x", "y", "w", "h", "color", "lineWidth"},
//    {"type": "badge", "number", "x", "y"},
//    {"type": "grain", "x", "y", "w", "h", "opacity", "patternScale"}],
//  "photos": {id: {"path": "/abs/original" | null, "longSide": N, "standIn": bool}},
//  "title": <anything; null or absent for none>}
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace albora::output {

// A plan that cannot be drawn; the text names the part at fault.
struct PlanError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// JPEG's own limit on a side; a spread larger than this could not be written anyway.
inline constexpr std::uint32_t kMaxSpreadSide = 65500;
// At most this many pixels (about 1.6 GB of surface): far above any print size.
inline constexpr std::uint64_t kMaxSpreadPixels = 400'000'000;
// Coordinates and sizes beyond this many pixels are refused rather than drawn.
inline constexpr double kMaxCoordinate = 1'000'000;
inline constexpr double kMaxScale = 1000;
inline constexpr std::size_t kMaxPlanItems = 10'000;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
};

struct FillItem {
  Rect rect;
  Rgb colour;
};

struct OutlineItem {
  Rect rect;
  Rgb colour;
  double line_width = 2;
};

enum class FitKind { Frame, Region, Logo };

struct PhotoFit {
  FitKind kind = FitKind::Frame;
  // Frame and logo: the photo's centre. Frame: also the turn and the scale per axis (negative
  // when flipped), applied to the photo fitted to cover the clip rectangle.
  double cx = 0, cy = 0, rotation = 0, sx = 1, sy = 1;
  // Region: the photo covers the clip rectangle at any turn; the offset (pixels) is clamped.
  double scale = 1, crop_x = 0, crop_y = 0;
  bool flip_h = false, flip_v = false;
  // Logo: the side of the square box the photo fits inside, unclipped and unturned.
  double side = 0;
  // Frame and region reaching into the bleed: the box inside the trim the photo is fitted to;
  // the photo then grows about its centre just enough to cover the whole clip.
  bool boxed = false;
  Rect box;
};

struct PhotoItem {
  std::string photo_id;
  bool clipped = false;
  Rect clip;
  double radius = 0;
  PhotoFit fit;
};

struct BadgeItem {
  std::int64_t number = 0;
  double x = 0, y = 0;  // the frame's top-left corner
};

struct GrainItem {
  Rect region;
  double opacity = 0;
  double pattern_scale = 1;
};

using PlanItem = std::variant<FillItem, OutlineItem, PhotoItem, BadgeItem, GrainItem>;

struct PhotoSource {
  std::string path;            // empty: the album holds no original on disk
  std::uint32_t long_side = 0;  // the long side the largest use needs; 0: its own size
  bool stand_in = false;        // the page holds a preview it can send when the original fails
};

// Whole pixels printed beyond the trim line on each side.
struct Bleed {
  std::uint32_t left = 0, top = 0, right = 0, bottom = 0;
};

// A bleed wider than this on one side is refused: 10 mm is about 400 pixels at 1000 DPI.
inline constexpr double kMaxBleedPixels = 4000;

struct PrintPlan {
  std::uint32_t width = 0, height = 0;  // the trim box
  Bleed bleed;
  std::vector<PlanItem> items;
  std::map<std::string, PhotoSource> photos;
  nlohmann::json title;  // null without a title block

  // The bitmap's size: the trim box and its bleed.
  std::uint32_t canvas_width() const { return width + bleed.left + bleed.right; }
  std::uint32_t canvas_height() const { return height + bleed.top + bleed.bottom; }
};

// Throws PlanError.
PrintPlan parse_print_plan(const nlohmann::json& plan);

// "#rgb" or "#rrggbb" (any case); throws PlanError naming `what` otherwise.
Rgb parse_colour(const nlohmann::json& value, const char* what);

}  // namespace albora::output

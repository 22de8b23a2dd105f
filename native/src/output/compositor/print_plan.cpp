/*
 * Turns the page's JSON for one spread into a PrintPlan, or throws PlanError at the first value
 * that does not fit. parse_print_plan reads the sizes, then the items through item() and fit(),
 * then the photo sources, and last matches the two lists. The small readers take `where`, a path
 * such as plan.items[3].fit, so the error text can name the spot. They share no state.
 */
#include "output/compositor/print_plan.hpp"

#include <cmath>

namespace albora::output {
namespace {

using nlohmann::json;

// Returns a reference into `object`, so the result lives no longer than the JSON it came from. A
// key present with null is returned like any other; item() tests for that itself when it reads
// clip.
const json& member(const json& object, const char* name, const std::string& where) {
  if (!object.is_object()) throw PlanError(where + " is not an object");
  auto it = object.find(name);
  if (it == object.end()) throw PlanError(where + " has no " + name);
  return *it;
}

double number(const json& object, const char* name, const std::string& where, double low = -kMaxCoordinate,
              double high = kMaxCoordinate) {
  const json& value = member(object, name, where);
  if (!value.is_number()) throw PlanError(where + "." + name + " is not a number");
  const double d = value.get<double>();
  // NaN compares false with both bounds, so only isfinite catches it. The bounds themselves are
  // allowed.
  if (!std::isfinite(d) || d < low || d > high) throw PlanError(where + "." + name + " is out of range");
  return d;
}

// The fallback covers an absent key only and is not range-checked; a key holding null or a text
// still throws in number().
double number_or(const json& object, const char* name, const std::string& where, double fallback,
                 double low = -kMaxCoordinate, double high = kMaxCoordinate) {
  return object.contains(name) ? number(object, name, where, low, high) : fallback;
}

// More lenient than the number readers: a value of another type, such as 1 or null, gives the
// fallback instead of an error.
bool flag_or(const json& object, const char* name, bool fallback) {
  auto it = object.find(name);
  return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string text(const json& object, const char* name, const std::string& where) {
  const json& value = member(object, name, where);
  if (!value.is_string()) throw PlanError(where + "." + name + " is not a text");
  return value.get<std::string>();
}

// x and y may be negative, which an item reaching into the left or top bleed needs. w and h may be
// 0 but not less.
Rect rect(const json& object, const std::string& where) {
  return Rect{number(object, "x", where), number(object, "y", where), number(object, "w", where, 0),
              number(object, "h", where, 0)};
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A missing side gives 0. number_or has already bounded the value to 0..4000, so the cast cannot
// overflow; 12.5 is refused rather than rounded.
std::uint32_t whole_pixels(const json& object, const char* name, const std::string& where) {
  const double d = number_or(object, name, where, 0, 0, kMaxBleedPixels);
  if (d != std::floor(d)) throw PlanError(where + "." + name + " is not a whole number");
  return static_cast<std::uint32_t>(d);
}

// An absent or null box leaves `boxed` false, so the photo is fitted to the clip itself.
void read_box(const json& object, const std::string& where, PhotoFit& f) {
  if (!object.contains("box") || object["box"].is_null()) return;
  if (!object["box"].is_object()) throw PlanError(where + ".box is not an object");
  f.boxed = true;
  f.box = rect(object["box"], where + ".box");
}

// Fields that the chosen kind does not read keep their PhotoFit defaults, so `kind` must be
// checked before they are used.
PhotoFit fit(const json& object, const std::string& where) {
  PhotoFit f;
  const std::string kind = text(object, "kind", where);
  if (kind == "frame") {
    f.kind = FitKind::Frame;
    f.cx = number(object, "cx", where);
    f.cy = number(object, "cy", where);
    f.rotation = number_or(object, "rotation", where, 0);
    f.sx = number(object, "sx", where, -kMaxScale, kMaxScale);
    f.sy = number(object, "sy", where, -kMaxScale, kMaxScale);
    read_box(object, where, f);
  } else if (kind == "region") {
    f.kind = FitKind::Region;
    f.scale = number_or(object, "scale", where, 1, -kMaxScale, kMaxScale);
    f.crop_x = number_or(object, "cropX", where, 0);
    f.crop_y = number_or(object, "cropY", where, 0);
    f.rotation = number_or(object, "rotation", where, 0);
    f.flip_h = flag_or(object, "flipH", false);
    f.flip_v = flag_or(object, "flipV", false);
    read_box(object, where, f);
  } else if (kind == "logo") {
    f.kind = FitKind::Logo;
    f.side = number(object, "side", where, 0);
    f.cx = number(object, "cx", where);
    f.cy = number(object, "cy", where);
  } else {
    throw PlanError(where + ".kind is not a known fit");
  }
  return f;
}

PlanItem item(const json& object, const std::string& where) {
  const std::string type = text(object, "type", where);
  if (type == "fill") return FillItem{rect(object, where), parse_colour(member(object, "color", where), where.c_str())};
  if (type == "outline") {
    return OutlineItem{rect(object, where), parse_colour(member(object, "color", where), where.c_str()),
                       number_or(object, "lineWidth", where, 2, 0, 1000)};
  }
  if (type == "badge") {
    // The cast drops any fraction, so 7.9 becomes badge 7.
    return BadgeItem{static_cast<std::int64_t>(number(object, "number", where, 0, 1e9)), number(object, "x", where),
                     number(object, "y", where)};
  }
  if (type == "grain") {
    // patternScale stays above 0 because SpreadCanvas::grain divides by it.
    return GrainItem{rect(object, where), number(object, "opacity", where, 0, 1),
                     number(object, "patternScale", where, 1e-3, kMaxScale)};
  }
  if (type == "photo") {
    PhotoItem p;
    p.photo_id = text(object, "photoId", where);
    const json& clip = member(object, "clip", where);
    // The clip key must be there even when it is null; leaving it out throws in member(). The
    // radius has no tie to the rectangle's size here, as rounded_rect_path limits it when drawing.
    if (!clip.is_null()) {
      p.clipped = true;
      p.clip = rect(clip, where + ".clip");
      p.radius = number_or(clip, "radius", where + ".clip", 0, 0);
    }
    p.fit = fit(member(object, "fit", where), where + ".fit");
    // Frame and region fits scale the photo to cover the clip, so they have nothing to work from
    // without one; a logo brings its own side.
    if (p.fit.kind != FitKind::Logo && !p.clipped) throw PlanError(where + " needs a clip rectangle");
    return p;
  }
  throw PlanError(where + ".type is not a known item");
}

}  // namespace

Rgb parse_colour(const json& value, const char* what) {
  if (value.is_string()) {
    const std::string s = value.get<std::string>();
    int d[6] = {};
    const bool shape = s.size() == 4 || s.size() == 7;
    bool ok = shape && s[0] == '#';
    // Stops at the first character that is not a hex digit. The length check above keeps i - 1
    // within the six places of `d`.
    for (std::size_t i = 1; ok && i < s.size(); ++i) ok = (d[i - 1] = hex_digit(s[i])) >= 0;
    if (ok && s.size() == 4) {
      // Times 17 doubles a digit: 8 becomes 136, which is 0x88, and f becomes 255.
      return Rgb{static_cast<std::uint8_t>(d[0] * 17), static_cast<std::uint8_t>(d[1] * 17),
                 static_cast<std::uint8_t>(d[2] * 17)};
    }
    if (ok) {
      return Rgb{static_cast<std::uint8_t>(d[0] * 16 + d[1]), static_cast<std::uint8_t>(d[2] * 16 + d[3]),
                 static_cast<std::uint8_t>(d[4] * 16 + d[5])};
    }
  }
  throw PlanError(std::string(what) + ".color is not a colour");
}

PrintPlan parse_print_plan(const json& plan) {
  PrintPlan out;
  const std::string where = "plan";
  out.width = static_cast<std::uint32_t>(number(plan, "width", where, 1, kMaxSpreadSide));
  out.height = static_cast<std::uint32_t>(number(plan, "height", where, 1, kMaxSpreadSide));
  if (plan.contains("bleed") && !plan["bleed"].is_null()) {
    const json& bleed = plan["bleed"];
    const std::string at = "plan.bleed";
    if (!bleed.is_object()) throw PlanError(at + " is not an object");
    out.bleed = Bleed{whole_pixels(bleed, "left", at), whole_pixels(bleed, "top", at), whole_pixels(bleed, "right", at),
                      whole_pixels(bleed, "bottom", at)};
  }
  // The trim passed its own check, but the bleed adds to it: 65000 wide with 400 left and right
  // makes 65800, over the limit of 65500. The sides alone are not enough either: 30000 × 20000
  // passes them yet has 600 million pixels.
  if (out.canvas_width() > kMaxSpreadSide || out.canvas_height() > kMaxSpreadSide ||
      static_cast<std::uint64_t>(out.canvas_width()) * out.canvas_height() > kMaxSpreadPixels) {
    throw PlanError("plan is too large");
  }

  const json& items = member(plan, "items", where);
  if (!items.is_array()) throw PlanError("plan.items is not a list");
  if (items.size() > kMaxPlanItems) throw PlanError("plan has too many items");
  out.items.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) out.items.push_back(item(items[i], "plan.items[" + std::to_string(i) + "]"));

  if (plan.contains("photos")) {
    const json& photos = plan["photos"];
    if (!photos.is_object()) throw PlanError("plan.photos is not an object");
    for (const auto& [id, source] : photos.items()) {
      const std::string at = "plan.photos[" + id + "]";
      PhotoSource p;
      if (!source.is_object()) throw PlanError(at + " is not an object");
      if (source.contains("path") && !source["path"].is_null()) p.path = text(source, "path", at);
      p.long_side = static_cast<std::uint32_t>(number_or(source, "longSide", at, 0, 0, 65535));
      p.stand_in = flag_or(source, "standIn", false);
      out.photos.emplace(id, std::move(p));
    }
  }
  // Runs after both lists are read, so each photo item is sure to have an entry in `photos`.
  // Entries that no item uses are accepted.
  for (const PlanItem& entry : out.items) {
    if (const auto* photo = std::get_if<PhotoItem>(&entry); photo && !out.photos.contains(photo->photo_id)) {
      throw PlanError("plan.photos has no entry for " + photo->photo_id);
    }
  }
  if (plan.contains("title")) out.title = plan["title"];
  return out;
}

}  // namespace albora::output

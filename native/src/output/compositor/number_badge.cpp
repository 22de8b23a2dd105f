/*
 * Draws a number in a rounded box with a soft shadow, sized in proportion to the bitmap's height.
 * Pango must measure the text first, because the box's width depends on it; the layout is then
 * computed from that width, and shadow, box and text are painted in that order so each lies over
 * the one before.
 */
#include "output/compositor/number_badge.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "output/compositor/rounded_rect.hpp"

namespace albora::output {
namespace {

constexpr Rgb kBadgeFill{0xf5, 0xc5, 0x18};
constexpr Rgb kBadgeText{0x1a, 0x1a, 0x1a};
constexpr double kShadowAlpha = 0.4;
// The page's badge families, as fontconfig names them.
constexpr const char* kBadgeFamilies = "Segoe UI, system-ui, Arial, sans-serif";

struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
struct FontDeleter {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};

// Rounds halves upwards as JavaScript's Math.round does: -2.5 gives -2, where std::round gives -3.
double js_round(double v) { return std::floor(v + 0.5); }

// A soft shadow without a blur pass: a few widening, fading copies of the badge's shape.
void draw_shadow(cairo_t* cr, const BadgeLayout& b) {
  constexpr int kSteps = 4;
  for (int i = kSteps; i >= 1; --i) {
    // Goes from the widest copy to the narrowest: a blur of 4.4 grows the shape by 4.4, 3.3, 2.2
    // and 1.1. Half goes on each side, keeping the copies centred.
    const double grow = b.shadow_blur * i / kSteps;
    cairo_set_source_rgba(cr, 0, 0, 0, kShadowAlpha / kSteps);
    rounded_rect_path(cr, Rect{b.left - grow / 2, b.top + b.shadow_offset_y - grow / 2, b.width + grow, b.height + grow},
                      b.radius + grow / 2);
    cairo_fill(cr);
  }
}

}  // namespace

int badge_font_size(std::uint32_t bitmap_height) {
  // A height of 1000 gives 22; a height of 400 would give 9 and is raised to 12.
  return std::max(12, static_cast<int>(js_round(bitmap_height * 0.022)));
}

// All spacing follows from the font size. At 22, the padding is 12 across and 7 down, the box sits
// 9 in from the given point, and its height is 22 + 14 = 36.
BadgeLayout badge_layout(std::int64_t n, double fx, double fy, std::uint32_t bitmap_height, double text_width) {
  BadgeLayout b;
  const int f = badge_font_size(bitmap_height);
  const double ph = js_round(f * 0.55);
  const double pv = js_round(f * 0.3);
  b.text = std::to_string(n);
  b.size = f;
  b.left = fx + js_round(f * 0.4);
  b.top = fy + js_round(f * 0.4);
  b.width = text_width + 2 * ph;
  b.height = f + 2 * pv;
  b.radius = js_round(f * 0.28);
  b.text_x = b.left + ph;
  b.text_y = b.top + pv;
  b.shadow_blur = f * 0.2;
  b.shadow_offset_y = f * 0.06;
  return b;
}

void draw_number_badge(cairo_t* cr, const BadgeItem& item, std::uint32_t bitmap_height) {
  std::unique_ptr<PangoLayout, LayoutDeleter> layout(pango_cairo_create_layout(cr));
  std::unique_ptr<PangoFontDescription, FontDeleter> font(pango_font_description_from_string(kBadgeFamilies));
  pango_font_description_set_weight(font.get(), PANGO_WEIGHT_ULTRABOLD);
  // An absolute size is in device units rather than points, so the text does not depend on a
  // resolution setting and matches the pixel sizes of the layout.
  pango_font_description_set_absolute_size(font.get(), badge_font_size(bitmap_height) * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font.get());
  const std::string text = std::to_string(item.number);
  pango_layout_set_text(layout.get(), text.c_str(), -1);
  PangoRectangle logical{};
  pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
  const BadgeLayout b = badge_layout(item.number, item.x, item.y, bitmap_height, logical.width);

  cairo_save(cr);
  draw_shadow(cr, b);
  cairo_set_source_rgb(cr, kBadgeFill.r / 255.0, kBadgeFill.g / 255.0, kBadgeFill.b / 255.0);
  rounded_rect_path(cr, Rect{b.left, b.top, b.width, b.height}, b.radius);
  cairo_fill(cr);
  // The page draws with a "top" baseline: the em box's top, which Pango's line top matches
  // closely enough for a proof mark.
  cairo_set_source_rgb(cr, kBadgeText.r / 255.0, kBadgeText.g / 255.0, kBadgeText.b / 255.0);
  cairo_move_to(cr, b.text_x, b.text_y);
  pango_cairo_show_layout(cr, layout.get());
  cairo_restore(cr);
}

}  // namespace albora::output

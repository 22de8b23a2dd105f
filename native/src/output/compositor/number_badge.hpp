// The numbered badge drawn on a photo for proofs: the same layout as the page's (sized from
// the bitmap's height, at the frame's top-left corner), the text set with Pango.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "output/compositor/print_plan.hpp"

namespace albora::output {

struct BadgeLayout {
  std::string text;
  int size = 0;  // font size in pixels
  double left = 0, top = 0, width = 0, height = 0, radius = 0;
  double text_x = 0, text_y = 0;  // top-left of the text
  double shadow_blur = 0, shadow_offset_y = 0;
};

int badge_font_size(std::uint32_t bitmap_height);

// `text_width` is the measured width of the number in the badge's font.
BadgeLayout badge_layout(std::int64_t n, double fx, double fy, std::uint32_t bitmap_height, double text_width);

void draw_number_badge(cairo_t* cr, const BadgeItem& item, std::uint32_t bitmap_height);

}  // namespace albora::output

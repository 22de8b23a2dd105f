// The clip path of a frame: a rectangle with circular corners of one radius, as the page's
// canvas draws it (arcTo through each corner). Cairo fills and clips it anti-aliased.
#pragma once

#include <cairo.h>

#include "output/compositor/print_plan.hpp"

namespace albora::output {

// Adds the path to `cr`; a radius of 0 or less gives the plain rectangle. The radius is
// limited to half the shorter side.
void rounded_rect_path(cairo_t* cr, const Rect& r, double radius);

}  // namespace albora::output

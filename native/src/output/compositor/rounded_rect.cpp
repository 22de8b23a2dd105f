/*
 * Builds the path from four quarter arcs; cairo_arc joins each to the last with a straight side.
 */
#include "output/compositor/rounded_rect.hpp"

#include <algorithm>
#include <numbers>

namespace albora::output {

void rounded_rect_path(cairo_t* cr, const Rect& r, double radius) {
  cairo_new_path(cr);
  // For 100 × 40 with radius 30, k is 20 and the short sides become half circles.
  const double k = std::min({radius, r.w / 2, r.h / 2});
  if (!(k > 0)) {
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    return;
  }
  constexpr double pi = std::numbers::pi;
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.x + r.w - k, r.y + k, k, -pi / 2, 0);
  cairo_arc(cr, r.x + r.w - k, r.y + r.h - k, k, 0, pi / 2);
  cairo_arc(cr, r.x + k, r.y + r.h - k, k, pi / 2, pi);
  cairo_arc(cr, r.x + k, r.y + k, k, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

}  // namespace albora::output

#include "output/compositor/photo_placement.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace albora::output {
namespace {

// The box a photo is fitted to: the frame or region inside the trim when its clip reaches into
// the bleed, else the clip itself.
const Rect& fit_box(const PhotoItem& item) { return item.fit.boxed ? item.fit.box : item.clip; }

Placement frame_fit(const PhotoItem& item, double a) {
  const Rect& r = fit_box(item);
  const double f = r.h > 0 ? r.w / r.h : 1;
  Placement p{item.fit.cx, item.fit.cy, item.fit.rotation, item.fit.sx, item.fit.sy, 0, 0};
  if (a > f) {
    p.dw = r.h * a;
    p.dh = r.h;
  } else {
    p.dw = r.w;
    p.dh = r.w / a;
  }
  return p;
}

// The covering box of a photo in a region at any turn, its offset clamped along the photo's
// own axes and turned back into the region's.
Placement region_fit(const PhotoItem& item, double a) {
  const Rect& r = fit_box(item);
  const double theta = item.fit.rotation * std::numbers::pi / 180;
  const double c = std::cos(theta);
  const double n = std::sin(theta);
  const double bounds_w = std::abs(c) * r.w + std::abs(n) * r.h;
  const double bounds_h = std::abs(n) * r.w + std::abs(c) * r.h;
  const double ih = std::max(bounds_h, bounds_w / a) * std::max(1.0, item.fit.scale);
  const double iw = ih * a;
  const double limit_x = std::max(0.0, (iw - bounds_w) / 2);
  const double limit_y = std::max(0.0, (ih - bounds_h) / 2);
  const double u = std::clamp(c * item.fit.crop_x + n * item.fit.crop_y, -limit_x, limit_x);
  const double v = std::clamp(-n * item.fit.crop_x + c * item.fit.crop_y, -limit_y, limit_y);
  return Placement{r.x + r.w / 2 + (c * u - n * v),
                   r.y + r.h / 2 + (n * u + c * v),
                   item.fit.rotation,
                   item.fit.flip_h ? -1.0 : 1.0,
                   item.fit.flip_v ? -1.0 : 1.0,
                   iw,
                   ih};
}

Placement logo_fit(const PhotoItem& item, double a) {
  const double side = item.fit.side;
  Placement p{item.fit.cx, item.fit.cy, 0, 1, 1, 0, 0};
  if (a > 1) {
    p.dw = side;
    p.dh = side / a;
  } else {
    p.dw = side * a;
    p.dh = side;
  }
  return p;
}

// Grows a placement about its own centre just enough that the turned photo covers every
// corner of `clip`; the part inside the trim stays as fitted, only slightly enlarged.
void cover_clip(Placement& p, const Rect& clip) {
  const double hw = p.drawn_width() / 2;
  const double hh = p.drawn_height() / 2;
  if (!(hw > 0) || !(hh > 0)) return;
  const double t = -p.rotation * std::numbers::pi / 180;
  const double c = std::cos(t);
  const double s = std::sin(t);
  double growth = 1;
  const double xs[2] = {clip.x, clip.x + clip.w};
  const double ys[2] = {clip.y, clip.y + clip.h};
  for (const double x : xs) {
    for (const double y : ys) {
      const double dx = x - p.cx;
      const double dy = y - p.cy;
      growth = std::max({growth, std::abs(c * dx - s * dy) / hw, std::abs(s * dx + c * dy) / hh});
    }
  }
  p.sx *= growth;
  p.sy *= growth;
}

}  // namespace

double Placement::drawn_width() const { return std::abs(sx) * dw; }
double Placement::drawn_height() const { return std::abs(sy) * dh; }

Placement place_photo(const PhotoItem& item, double aspect) {
  const double a = aspect > 0 && std::isfinite(aspect) ? aspect : 1;
  switch (item.fit.kind) {
    case FitKind::Logo:
      return logo_fit(item, a);
    case FitKind::Region:
    case FitKind::Frame:
      break;
  }
  Placement p = item.fit.kind == FitKind::Region ? region_fit(item, a) : frame_fit(item, a);
  if (item.fit.boxed && item.clipped) cover_clip(p, item.clip);
  return p;
}

}  // namespace albora::output

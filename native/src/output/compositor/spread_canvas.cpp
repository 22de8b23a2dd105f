#include "output/compositor/spread_canvas.hpp"

#include <bit>
#include <cmath>
#include <numbers>

#include "output/compositor/grain_tile.hpp"
#include "output/compositor/number_badge.hpp"
#include "output/compositor/rounded_rect.hpp"

namespace albora::output {
namespace {

// Cairo keeps a pixel as one native 32-bit word; the encoders read it as B, G, R, x bytes.
static_assert(std::endian::native == std::endian::little, "the spread encoders read Cairo pixels as little-endian");

void set_colour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

}  // namespace

SpreadCanvas::SpreadCanvas(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    const std::string reason = cairo_status_to_string(cairo_surface_status(surface_));
    cairo_surface_destroy(surface_);
    throw PlanError("The spread could not be composed (" + std::to_string(width) + " × " + std::to_string(height) +
                    " pixels): " + reason);
  }
  cr_ = cairo_create(surface_);
  // Pixels outside every fill stay white, as on an empty page.
  cairo_set_source_rgb(cr_, 1, 1, 1);
  cairo_paint(cr_);
}

SpreadCanvas::~SpreadCanvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void SpreadCanvas::fill(const FillItem& item) {
  set_colour(cr_, item.colour);
  cairo_rectangle(cr_, item.rect.x, item.rect.y, item.rect.w, item.rect.h);
  cairo_fill(cr_);
}

void SpreadCanvas::outline(const OutlineItem& item) {
  set_colour(cr_, item.colour);
  cairo_set_line_width(cr_, item.line_width);
  cairo_rectangle(cr_, item.rect.x, item.rect.y, item.rect.w, item.rect.h);
  cairo_stroke(cr_);
}

void SpreadCanvas::photo(const PhotoItem& item, const PhotoSurface& photo) {
  const Placement& p = photo.placement;
  const int iw = cairo_image_surface_get_width(photo.surface.get());
  const int ih = cairo_image_surface_get_height(photo.surface.get());
  const double fw = photo.full_width;
  const double fh = photo.full_height;
  if (iw <= 0 || ih <= 0 || !(fw > 0) || !(fh > 0) || !(p.dw > 0) || !(p.dh > 0) || p.sx == 0 || p.sy == 0) return;
  cairo_save(cr_);
  if (item.clipped) {
    rounded_rect_path(cr_, item.clip, item.radius);
    cairo_clip(cr_);
  }
  cairo_translate(cr_, p.cx, p.cy);
  cairo_rotate(cr_, p.rotation * std::numbers::pi / 180);
  // The whole photo at its drawn size maps onto dw × dh scaled; the surface is the part of it
  // that shows, at its place in the whole.
  cairo_scale(cr_, p.sx * p.dw / fw, p.sy * p.dh / fh);
  const double x = -fw / 2 + photo.window_x;
  const double y = -fh / 2 + photo.window_y;
  cairo_set_source_surface(cr_, photo.surface.get(), x, y);
  cairo_pattern_t* source = cairo_get_source(cr_);
  cairo_pattern_set_filter(source, CAIRO_FILTER_GOOD);
  // Edge pixels repeat outward, so the photo's border blends with itself, not with black.
  cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
  // The whole photo's outline, as if all of it were there: the part outside the surface lies
  // outside the clip, and the clip's edges are rasterised exactly as without a window.
  cairo_new_path(cr_);
  cairo_rectangle(cr_, -fw / 2, -fh / 2, fw, fh);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void SpreadCanvas::grain(const GrainItem& item) {
  SurfacePtr tile = make_grain_tile();
  cairo_save(cr_);
  cairo_rectangle(cr_, item.region.x, item.region.y, item.region.w, item.region.h);
  cairo_clip(cr_);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile.get());
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  // Pattern space: the tile starts at the region's corner, scaled by patternScale.
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, 1 / item.pattern_scale, 1 / item.pattern_scale);
  cairo_matrix_translate(&m, -item.region.x, -item.region.y);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_set_source(cr_, pattern);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVERLAY);
  cairo_paint_with_alpha(cr_, item.opacity);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr_);
}

void SpreadCanvas::badge(const BadgeItem& item, std::uint32_t page_height) {
  draw_number_badge(cr_, item, page_height);
}

intake::PixelRows SpreadCanvas::pixels() {
  cairo_surface_flush(surface_);
  return intake::PixelRows{cairo_image_surface_get_data(surface_), width_, height_,
                           static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)),
                           intake::PixelLayout::Bgrx};
}

void SpreadCanvas::convert(const intake::LabTransform& lab) {
  cairo_surface_flush(surface_);
  lab.apply_bgrx(cairo_image_surface_get_data(surface_), width_, height_,
                 static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)));
  cairo_surface_mark_dirty(surface_);
}

Rgb SpreadCanvas::at(std::uint32_t x, std::uint32_t y) {
  cairo_surface_flush(surface_);
  const auto* row = cairo_image_surface_get_data(surface_) +
                    static_cast<std::size_t>(cairo_image_surface_get_stride(surface_)) * y;
  const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x];
  return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

}  // namespace albora::output

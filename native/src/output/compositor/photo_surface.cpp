#include "output/compositor/photo_surface.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "intake/colour/srgb_conversion.hpp"
#include "intake/export_rendition.hpp"
#include "intake/resample/geometry.hpp"
#include "intake/resample/resample.hpp"
#include "intake/resample/lanczos_weights.hpp"
#include "intake/decoders/exif_orientation.hpp"

namespace albora::output {
namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool swaps_sides(std::uint32_t orientation) { return orientation >= 5 && orientation <= 8; }

// The size to resample to: the drawn size, reduced together on both sides when the photo
// cannot give that many pixels.
std::pair<std::uint32_t, std::uint32_t> target_size(const Placement& p, std::uint32_t w, std::uint32_t h) {
  const double dw = std::max(1.0, p.drawn_width());
  const double dh = std::max(1.0, p.drawn_height());
  const double f = std::min({1.0, w / dw, h / dh});
  const auto tw = static_cast<std::uint32_t>(std::clamp(std::round(dw * f), 1.0, static_cast<double>(w)));
  const auto th = static_cast<std::uint32_t>(std::clamp(std::round(dh * f), 1.0, static_cast<double>(h)));
  return {tw, th};
}

void premultiply(intake::Image& rgba) {
  std::uint8_t* p = rgba.data();
  const std::size_t n = static_cast<std::size_t>(rgba.width()) * rgba.height();
  for (std::size_t i = 0; i < n; ++i, p += 4) {
    const unsigned a = p[3];
    if (a == 255) continue;
    p[0] = static_cast<std::uint8_t>((p[0] * a + 127) / 255);
    p[1] = static_cast<std::uint8_t>((p[1] * a + 127) / 255);
    p[2] = static_cast<std::uint8_t>((p[2] * a + 127) / 255);
  }
}

// Cairo's ARGB32: one native-endian 32-bit word a pixel, alpha in the top byte, premultiplied.
PhotoSurface to_surface(const intake::Image& image, Placement placement, std::uint32_t full_width,
                        std::uint32_t full_height, intake::PixelWindow window) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(image.width()));
  if (stride <= 0) throw intake::DecodeError("The photo is too large to draw");
  PhotoSurface out;
  out.placement = placement;
  out.full_width = full_width;
  out.full_height = full_height;
  out.window_x = window.x;
  out.window_y = window.y;
  out.pixels.reset(new std::uint8_t[static_cast<std::size_t>(stride) * image.height()]);
  const bool alpha = image.has_alpha();
  for (std::uint32_t y = 0; y < image.height(); ++y) {
    const std::uint8_t* src = image.row(y);
    auto* dst = reinterpret_cast<std::uint32_t*>(out.pixels.get() + static_cast<std::size_t>(stride) * y);
    if (alpha) {
      // The resampler's ringing can lift a premultiplied colour above its alpha: cap it.
      for (std::uint32_t x = 0; x < image.width(); ++x, src += 4) {
        const std::uint32_t a = src[3];
        dst[x] = (a << 24) | (std::min<std::uint32_t>(src[0], a) << 16) | (std::min<std::uint32_t>(src[1], a) << 8) |
                 std::min<std::uint32_t>(src[2], a);
      }
    } else {
      for (std::uint32_t x = 0; x < image.width(); ++x, src += 3) {
        dst[x] = 0xff000000u | (std::uint32_t{src[0]} << 16) | (std::uint32_t{src[1]} << 8) | src[2];
      }
    }
  }
  out.surface.reset(cairo_image_surface_create_for_data(out.pixels.get(), CAIRO_FORMAT_ARGB32,
                                                        static_cast<int>(image.width()),
                                                        static_cast<int>(image.height()), stride));
  if (cairo_surface_status(out.surface.get()) != CAIRO_STATUS_SUCCESS) {
    throw intake::DecodeError("The photo could not be prepared for drawing");
  }
  return out;
}

// Resamples `image` (in its stored orientation) so that, once turned upright, it measures
// tw × th, keeping only the upright `window` of that; RGBA is premultiplied first so that
// transparent pixels lend no colour to edges.
intake::Image resample_to(intake::Image image, std::uint32_t tw, std::uint32_t th, std::uint32_t orientation,
                          intake::PixelWindow window) {
  const intake::PixelWindow stored = stored_window(window, tw, th, orientation);
  if (swaps_sides(orientation)) std::swap(tw, th);
  if (image.has_alpha()) premultiply(image);
  return intake::resample_lanczos3_window(std::move(image), tw, th, stored);
}

// Pixels of the drawing filter's reach (and the anti-aliased clip edge) kept around what shows.
constexpr double kWindowMargin = 3;

}  // namespace

intake::RowBand rows_needed(const PhotoItem& item, std::uint32_t orientation, std::uint32_t w, std::uint32_t h) {
  std::uint32_t uw = w, uh = h;
  if (swaps_sides(orientation)) std::swap(uw, uh);
  const Placement placement = place_photo(item, static_cast<double>(uw) / uh);
  const auto [tw, th] = target_size(placement, uw, uh);
  const intake::PixelWindow stored = stored_window(visible_window(item, placement, tw, th), tw, th, orientation);
  const std::uint32_t stored_th = swaps_sides(orientation) ? tw : th;
  if (stored_th >= h) return {stored.y, stored.y + stored.height};
  // Every row any of the window's output rows weighs, the zero-padded taps included.
  const intake::AxisWeights axis = intake::lanczos3_weights(h, stored_th);
  const std::uint32_t last_out = std::min(stored.y + stored.height, stored_th) - 1;
  return {axis.start[stored.y], std::min<std::uint32_t>(h, axis.start[last_out] + axis.taps)};
}

intake::PixelWindow visible_window(const PhotoItem& item, const Placement& p, std::uint32_t full_width,
                                   std::uint32_t full_height) {
  const intake::PixelWindow whole{0, 0, full_width, full_height};
  const double kx = p.sx * p.dw / full_width;
  const double ky = p.sy * p.dh / full_height;
  if (!item.clipped || !(std::abs(kx) > 0) || !(std::abs(ky) > 0) || !std::isfinite(kx) || !std::isfinite(ky)) {
    return whole;
  }
  // Each clip corner taken back through the drawing's transform into the photo's pixels.
  const double t = p.rotation * std::numbers::pi / 180;
  const double c = std::cos(t);
  const double s = std::sin(t);
  double u0 = INFINITY, u1 = -INFINITY, v0 = INFINITY, v1 = -INFINITY;
  for (const double x : {item.clip.x, item.clip.x + item.clip.w}) {
    for (const double y : {item.clip.y, item.clip.y + item.clip.h}) {
      const double dx = x - p.cx;
      const double dy = y - p.cy;
      const double u = (c * dx + s * dy) / kx + full_width / 2.0;
      const double v = (-s * dx + c * dy) / ky + full_height / 2.0;
      u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
    }
  }
  if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1)) return whole;
  const double left = std::clamp(std::floor(u0 - kWindowMargin), 0.0, full_width - 1.0);
  const double top = std::clamp(std::floor(v0 - kWindowMargin), 0.0, full_height - 1.0);
  const double right = std::clamp(std::ceil(u1 + kWindowMargin), left + 1, static_cast<double>(full_width));
  const double bottom = std::clamp(std::ceil(v1 + kWindowMargin), top + 1, static_cast<double>(full_height));
  return {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(right - left),
          static_cast<std::uint32_t>(bottom - top)};
}

intake::PixelWindow stored_window(intake::PixelWindow u, std::uint32_t w, std::uint32_t h, std::uint32_t orientation) {
  // Stored sides: turned a quarter for orientations 5 to 8.
  const std::uint32_t sw = swaps_sides(orientation) ? h : w;
  const std::uint32_t sh = swaps_sides(orientation) ? w : h;
  const std::uint32_t ux1 = u.x + u.width, uy1 = u.y + u.height;
  switch (orientation) {
    case 2: return {sw - ux1, u.y, u.width, u.height};
    case 3: return {sw - ux1, sh - uy1, u.width, u.height};
    case 4: return {u.x, sh - uy1, u.width, u.height};
    case 5: return {u.y, u.x, u.height, u.width};
    case 6: return {u.y, sh - ux1, u.height, u.width};
    case 7: return {sw - uy1, sh - ux1, u.height, u.width};
    case 8: return {sw - uy1, u.x, u.height, u.width};
    default: return u;
  }
}

PhotoSurface prepare_photo(std::span<const std::uint8_t> file, const PhotoItem& item, std::uint32_t long_side,
                           PhotoTimes& times) {
  auto start = Clock::now();
  intake::RenditionTrace trace;
  intake::SourceColour colour;
  // A JPEG decodes only the rows the frame's window needs (with the resampler's reach), worked
  // out as below once its decoded size is known.
  const std::uint32_t orientation = intake::read_orientation(file);
  const intake::RowsNeeded rows = [&](std::uint32_t w, std::uint32_t h) {
    return rows_needed(item, orientation, w, h);
  };
  intake::Image decoded = intake::export_decode_unconverted(file, long_side, trace, colour, rows);
  // Colour is converted once the photo is resampled (never larger than decoded), fewer pixels;
  // a photo with transparency before, as its resampling works on premultiplied values.
  const bool convert_first = decoded.has_alpha();
  if (convert_first) intake::convert_to_srgb(decoded, colour);
  times.decode_ms += ms_since(start);

  start = Clock::now();
  std::uint32_t uw = decoded.width();
  std::uint32_t uh = decoded.height();
  if (swaps_sides(trace.orientation)) std::swap(uw, uh);
  const Placement placement = place_photo(item, static_cast<double>(uw) / uh);
  const auto [tw, th] = target_size(placement, uw, uh);
  const intake::PixelWindow window = visible_window(item, placement, tw, th);
  intake::Image resampled = resample_to(std::move(decoded), tw, th, trace.orientation, window);
  if (!convert_first) intake::convert_to_srgb(resampled, colour);
  intake::Image upright = intake::apply_orientation(std::move(resampled), trace.orientation);
  PhotoSurface out = to_surface(upright, placement, tw, th, window);
  out.from_embedded_preview = trace.from_embedded_preview;
  times.resample_ms += ms_since(start);
  return out;
}

PhotoSurface prepare_photo(intake::Image upright, const PhotoItem& item) {
  const Placement placement = place_photo(item, static_cast<double>(upright.width()) / upright.height());
  const auto [tw, th] = target_size(placement, upright.width(), upright.height());
  const intake::PixelWindow window = visible_window(item, placement, tw, th);
  return to_surface(resample_to(std::move(upright), tw, th, 1, window), placement, tw, th, window);
}

}  // namespace albora::output

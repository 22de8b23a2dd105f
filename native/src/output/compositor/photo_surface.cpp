#include "output/compositor/photo_surface.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "intake/colour/srgb_conversion.hpp"
#include "intake/export_rendition.hpp"
#include "intake/resample/geometry.hpp"
#include "intake/resample/resample.hpp"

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
PhotoSurface to_surface(const intake::Image& image, Placement placement) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(image.width()));
  if (stride <= 0) throw intake::DecodeError("The photo is too large to draw");
  PhotoSurface out;
  out.placement = placement;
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
// tw × th; RGBA is premultiplied first so that transparent pixels lend no colour to edges.
intake::Image resample_to(intake::Image image, std::uint32_t tw, std::uint32_t th, std::uint32_t orientation) {
  if (swaps_sides(orientation)) std::swap(tw, th);
  if (image.has_alpha()) premultiply(image);
  if (tw == image.width() && th == image.height()) return image;
  return intake::resample_lanczos3(std::move(image), tw, th);
}

}  // namespace

PhotoSurface prepare_photo(std::span<const std::uint8_t> file, const PhotoItem& item, std::uint32_t long_side,
                           PhotoTimes& times) {
  auto start = Clock::now();
  intake::RenditionTrace trace;
  intake::SourceColour colour;
  intake::Image decoded = intake::export_decode_unconverted(file, long_side, trace, colour);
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
  intake::Image resampled = resample_to(std::move(decoded), tw, th, trace.orientation);
  if (!convert_first) intake::convert_to_srgb(resampled, colour);
  intake::Image upright = intake::apply_orientation(std::move(resampled), trace.orientation);
  PhotoSurface out = to_surface(upright, placement);
  out.from_embedded_preview = trace.from_embedded_preview;
  times.resample_ms += ms_since(start);
  return out;
}

PhotoSurface prepare_photo(intake::Image upright, const PhotoItem& item) {
  const Placement placement = place_photo(item, static_cast<double>(upright.width()) / upright.height());
  const auto [tw, th] = target_size(placement, upright.width(), upright.height());
  return to_surface(resample_to(std::move(upright), tw, th, 1), placement);
}

}  // namespace albora::output

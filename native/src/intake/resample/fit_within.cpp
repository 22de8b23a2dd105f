/*
 * Shrinks an image to a longest-side limit and hands it back untouched when it already fits.
 * Images with alpha have their colours multiplied by it before the resample and divided by it
 * afterwards, so that transparent pixels do not bleed their colour into visible ones.
 */
#include <algorithm>
#include <cmath>

#include "intake/resample/geometry.hpp"

namespace albora::intake {

namespace {

void premultiply(Image& image) {
  std::uint8_t* p = image.data();
  const std::size_t pixels = std::size_t{image.width()} * image.height();
  for (std::size_t i = 0; i < pixels; ++i, p += 4) {
    const unsigned a = p[3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      // round(value * a / 255) without a division
      const unsigned v = p[c] * a + 128;
      // For value 200 and alpha 128, v is 25728, and (25728 + 100) >> 8 gives 100, the rounded
      // 100.39.
      p[c] = static_cast<std::uint8_t>((v + (v >> 8)) >> 8);
    }
  }
}

void unpremultiply(Image& image) {
  std::uint8_t* p = image.data();
  const std::size_t pixels = std::size_t{image.width()} * image.height();
  for (std::size_t i = 0; i < pixels; ++i, p += 4) {
    const unsigned a = p[3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      // Alpha 0 has no colour to recover and would divide by zero. Resampling can leave a colour
      // above its alpha: 101 at alpha 100 gives 258, hence the cap.
      p[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
    }
  }
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> fitted_size(std::uint32_t width, std::uint32_t height, std::uint32_t limit) {
  const std::uint32_t longest = std::max({width, height, 1u});
  if (limit >= longest) return {width, height};
  const double s = static_cast<double>(limit) / longest;
  // std::round rounds halves away from zero.
  const auto scaled = [s](std::uint32_t side) {
    // A 4000 x 10 image at limit 100 has a short side of 0.25, which rounds to 0 and is raised to
    // 1.
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::round(side * s)));
  };
  return {scaled(width), scaled(height)};
}

Image fit_within(Image image, std::uint32_t limit, SimdLevel level) {
  const auto [width, height] = fitted_size(image.width(), image.height(), limit);
  if (width == image.width() && height == image.height()) return image;
  if (image.has_alpha()) premultiply(image);
  Image resized = resample_lanczos3(std::move(image), width, height, level);
  if (resized.has_alpha()) unpremultiply(resized);
  return resized;
}

}  // namespace albora::intake

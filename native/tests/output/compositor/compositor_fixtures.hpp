// Small photos made in the test, as the files the compositor reads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "intake/encoders/image_encoder.hpp"
#include "output/compositor/compose_spread.hpp"

namespace albora::output::test {

// A w × h RGB photo whose pixel colour `paint(x, y)` gives.
inline intake::Image photo(std::uint32_t w, std::uint32_t h, const std::function<Rgb(std::uint32_t, std::uint32_t)>& paint) {
  intake::Image image(w, h, 3);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const Rgb c = paint(x, y);
      std::uint8_t* p = image.row(y) + 3 * x;
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
  return image;
}

// The photo as a lossless PNG file, so colours survive exactly.
inline PhotoBytes png_file(const intake::Image& image) {
  std::vector<std::uint8_t> out;
  intake::encode_png(intake::rows_of(image), intake::PngOptions{}, out);
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(out));
}

inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kGreen{0, 200, 0};
inline constexpr Rgb kWhite{255, 255, 255};

// Left half red, right half blue.
inline intake::Image halves(std::uint32_t w, std::uint32_t h) {
  return photo(w, h, [w](std::uint32_t x, std::uint32_t) { return x < w / 2 ? kRed : kBlue; });
}

}  // namespace albora::output::test

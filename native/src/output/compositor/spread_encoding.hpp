// A composed spread as the file a print lab receives: JPEG (full chroma at the top qualities,
// the print density in its JFIF header) or PNG, encoded from the canvas's pixels in place.
#pragma once

#include <cstdint>
#include <vector>

#include "output/compositor/spread_canvas.hpp"

namespace albora::output {

enum class SpreadFormat { Jpeg, Png };

struct SpreadEncoding {
  SpreadFormat format = SpreadFormat::Jpeg;
  int quality = 100;  // JPEG only, 1 to 100
  std::uint16_t dpi = 300;
};

// Throws intake::DecodeError with the encoder's text, std::bad_alloc when memory runs out.
std::vector<std::uint8_t> encode_spread(SpreadCanvas& canvas, const SpreadEncoding& encoding);

}  // namespace albora::output

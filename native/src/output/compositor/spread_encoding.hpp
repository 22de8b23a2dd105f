// A composed spread as the file a print lab receives: JPEG (full chroma at the top qualities,
// the print density in its JFIF header) or PNG, tagged with its colour profile (sRGB or a
// lab's, converted into first), encoded from the canvas's pixels in place.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "output/compositor/spread_canvas.hpp"

namespace albora::output {

enum class SpreadFormat { Jpeg, Png };

struct SpreadEncoding {
  SpreadFormat format = SpreadFormat::Jpeg;
  int quality = 100;  // JPEG only, 1 to 100
  std::uint16_t dpi = 300;
  // The colour profile embedded in the file; empty means sRGB.
  std::span<const std::uint8_t> profile;
  // When set, the canvas's sRGB pixels are first converted into `profile`'s space with it.
  const intake::LabTransform* lab = nullptr;
  // Off for a PDF's page images, whose colour space names the profile once for the whole file.
  bool embed_profile = true;
};

// Throws intake::DecodeError with the encoder's text, std::bad_alloc when memory runs out.
// The canvas's pixels change when converted.
std::vector<std::uint8_t> encode_spread(SpreadCanvas& canvas, const SpreadEncoding& encoding);

}  // namespace albora::output

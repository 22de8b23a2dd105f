// Encoders of the two rendition formats. Both throw DecodeError with the encoder's text.
#pragma once

#include <cstdint>
#include <vector>

#include "intake/image.hpp"

namespace albora::intake {

// Baseline JPEG from 8-bit RGB, 4:4:4 (no chroma subsampling), the standard quantisation
// tables scaled for `quality`; no metadata besides the JFIF marker.
void encode_jpeg(const Image& rgb, int quality, std::vector<std::uint8_t>& out);

// 8-bit RGBA PNG, fastest deflate level, adaptive per-row filters, no ancillary chunks.
void encode_png(const Image& rgba, std::vector<std::uint8_t>& out);

}  // namespace albora::intake

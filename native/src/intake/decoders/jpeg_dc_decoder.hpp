// Eighth-scale decoding of progressive JPEGs from their DC coefficients alone.
//
// At 1/8 scale every 8 x 8 block becomes one pixel: its DC coefficient, the block's mean. A
// progressive file sends all DC coefficients in its first scans, so the AC scans, most of the
// file, can be skipped unread, and no coefficient buffer for the whole image is needed (libjpeg
// keeps one, two bytes for every sample of the full-size image).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "intake/image.hpp"

namespace albora::intake {

// The RGB image at ceil(W/8) x ceil(H/8) of a progressive, Huffman-coded, 8-bit greyscale or
// YCbCr JPEG; nothing when the file is of another kind or is damaged (the caller then decodes
// it with libjpeg, which has the last word on damaged files). Chroma planes of lower resolution
// are enlarged by replication.
std::optional<Image> decode_progressive_jpeg_dc(std::span<const std::uint8_t> data);

}  // namespace albora::intake

// The largest raster a photo may claim. Headers are checked against it before any pixel
// memory is allocated, so a hostile header cannot ask for gigabytes.
#pragma once

#include <cstdint>

namespace albora::intake {

// Default: 2^28 pixels (a 16384 x 16384 photo), 1 GiB as RGBA.
std::uint64_t max_image_pixels();
// Fuzzers lower the limit so that each input stays quick.
void set_max_image_pixels(std::uint64_t pixels);

// What a full decode of one pixel may hold at its peak: the raster (3 or 4 bytes), what a decoder
// keeps beside it (libtiff's 4-byte raster, libjpeg's coefficients of a progressive file at 2
// bytes a sample) and the resampler's intermediate rows.
constexpr std::uint64_t kDecodeBytesPerPixel = 8;

// Throws DecodeError when width x height is zero or above the limit. Inside a decode memory
// scope (decode_memory_budget.hpp) it then reserves what decoding that many pixels holds,
// waiting for room in the process's budget, or throws when that alone exceeds the budget.
void check_image_size(std::uint64_t width, std::uint64_t height);

}  // namespace albora::intake

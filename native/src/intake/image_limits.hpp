// The largest raster a photo may claim. Headers are checked against it before any pixel
// memory is allocated, so a hostile header cannot ask for gigabytes.
#pragma once

#include <cstdint>

namespace albora::intake {

// Default: 2^28 pixels (a 16384 x 16384 photo), 1 GiB as RGBA.
std::uint64_t max_image_pixels();
// Fuzzers lower the limit so that each input stays quick.
void set_max_image_pixels(std::uint64_t pixels);

// Throws DecodeError when width x height is zero or above the limit.
void check_image_size(std::uint64_t width, std::uint64_t height);

}  // namespace albora::intake

// Sizing and orienting renditions.
#pragma once

#include <cstdint>
#include <utility>

#include "intake/image.hpp"
#include "intake/resample/resample.hpp"

namespace albora::intake {

// The size `fit_within` gives a width x height image for a longest side of `limit`: unchanged
// when it already fits, else both sides scaled by limit / longest side, rounded half away from
// zero, never below 1.
std::pair<std::uint32_t, std::uint32_t> fitted_size(std::uint32_t width, std::uint32_t height, std::uint32_t limit);

// Shrinks the image so that its longer side is at most `limit` (never enlarges). RGBA images
// are resampled with premultiplied alpha. Takes the image by value: the source's memory is
// reused or released as early as possible.
Image fit_within(Image image, std::uint32_t limit, SimdLevel level = best_simd_level());

// The EXIF orientation mapping; values outside 2 to 8 leave the image as it is.
Image apply_orientation(Image image, std::uint32_t orientation);

}  // namespace albora::intake

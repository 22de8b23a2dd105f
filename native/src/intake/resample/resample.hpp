// Separable Lanczos-3 resampling of 8-bit rasters (3 or 4 channels, values resampled as
// given), with the vector unit picked at run time. Every path gives the same bytes.
#pragma once

#include <cstdint>

#include "intake/image.hpp"

namespace albora::intake {

enum class SimdLevel { Scalar, Sse41, Avx2 };

SimdLevel best_simd_level();
bool simd_level_supported(SimdLevel level);
const char* simd_level_name(SimdLevel level);

// Downscales (or keeps) `source` to width x height; each side at most the source's.
Image resample_lanczos3(const Image& source, std::uint32_t width, std::uint32_t height,
                        SimdLevel level = best_simd_level());
// The same, releasing the source's memory as soon as the first pass no longer needs it.
Image resample_lanczos3(Image&& source, std::uint32_t width, std::uint32_t height,
                        SimdLevel level = best_simd_level());

// A rectangle of pixels: columns x to x + width, rows y to y + height.
struct PixelWindow {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
};

// The `window` of what resample_lanczos3(source, width, height) answers, the same bytes,
// computing only the rows and columns inside it (a photo seen through a narrow frame needs
// little of its whole resampled size). The window is clamped to width × height.
Image resample_lanczos3_window(Image&& source, std::uint32_t width, std::uint32_t height, PixelWindow window,
                               SimdLevel level = best_simd_level());

}  // namespace albora::intake

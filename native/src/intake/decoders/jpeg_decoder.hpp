// JPEG decoding with libjpeg-turbo: the IDCT-scaled fast path and the full-size general decode.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "intake/image.hpp"

namespace albora::intake {

// The k of the k/8 IDCT scale for a W x H frame and a requested long side R: the first of
// 1, 2, 4 whose scaled frame reaches R on either side, else 8.
int idct_scale_for(std::uint32_t width, std::uint32_t height, std::uint32_t requested);
// ceil(side * k / 8): one side of a frame decoded at k/8.
std::uint64_t scaled_side(std::uint32_t side, int k);
// Like idct_scale_for, over every eighth from 1/8 to 8/8: libjpeg-turbo scales the IDCT by any
// of them, and the smaller decode saves both the decode and the resampling after it.
int idct_eighths_for(std::uint32_t width, std::uint32_t height, std::uint32_t requested);

// Which k/8 scales the fast path may choose.
enum class JpegScaleSteps { Powers, Eighths };

struct FastJpegResult {
  std::optional<Image> image;  // 8-bit RGB at the chosen scale
  std::string failure;         // why the fast path declined (never shown to the user)
  int scale = 8;
  bool dc_only = false;  // read from the DC scans alone
};

// The rows of a decode at width × height that its caller will read: first to last (exclusive).
struct RowBand {
  std::uint32_t first = 0, last = 0;
};
using RowsNeeded = std::function<RowBand(std::uint32_t width, std::uint32_t height)>;

// Decodes greyscale (8-bit) and three-component JPEGs at the smallest k/8 scale that still
// covers `requested` pixels; the pixel limit applies to the scaled size. Anything else declines, and the caller uses the general decoder.
// Progressive files at 1/8 are read from their DC scans alone unless `dc_only` is false.
// With `rows`, asked once the scaled size is known, only those rows of the image are decoded
// (the rows before are skipped, the decode stops after the last); the others hold nothing.
FastJpegResult decode_jpeg_scaled(std::span<const std::uint8_t> data, std::uint32_t requested, bool dc_only = true,
                                  JpegScaleSteps steps = JpegScaleSteps::Powers, const RowsNeeded& rows = nullptr);

// Full-size decode of any JPEG libjpeg-turbo reads (CMYK and YCCK included) to RGB.
// Throws DecodeError.
Image decode_jpeg(std::span<const std::uint8_t> data);

}  // namespace albora::intake

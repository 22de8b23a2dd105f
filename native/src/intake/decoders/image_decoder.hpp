// The general decoder: detects the format from the leading bytes and decodes the whole photo
// at full size into 8-bit RGB (no alpha channel) or RGBA (with one). HEIF, AVIF and camera
// RAW photos come out upright already (their decoders apply the file's own orientation, and
// read_orientation gives 1 for them); RAW photos are developed in full.
#pragma once

#include <cstdint>
#include <span>

#include "intake/decoders/image_format.hpp"
#include "intake/image.hpp"

namespace albora::intake {

// Throws DecodeError with the decoder's text; unknown formats and empty
// input give "The image format could not be determined".
Image decode_image(std::span<const std::uint8_t> data);

// One decoder per format; each throws DecodeError.
Image decode_png(std::span<const std::uint8_t> data);
Image decode_gif(std::span<const std::uint8_t> data);
Image decode_webp(std::span<const std::uint8_t> data);
Image decode_tiff(std::span<const std::uint8_t> data);
Image decode_bmp(std::span<const std::uint8_t> data);

}  // namespace albora::intake

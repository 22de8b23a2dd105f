// The general decoder: detects the format from the leading bytes and decodes the whole photo
// at full size into 8-bit RGB (no alpha channel) or RGBA (with one).
#pragma once

#include <cstdint>
#include <span>

#include "intake/decoders/image_format.hpp"
#include "intake/image.hpp"

namespace albora::intake {

// Throws DecodeError with the decoder's text; unknown formats (HEIF among them) and empty
// input give "The image format could not be determined".
Image decode_image(std::span<const std::uint8_t> data);

// One decoder per format; each throws DecodeError.
Image decode_png(std::span<const std::uint8_t> data);
Image decode_gif(std::span<const std::uint8_t> data);
Image decode_webp(std::span<const std::uint8_t> data);
Image decode_tiff(std::span<const std::uint8_t> data);
Image decode_bmp(std::span<const std::uint8_t> data);

}  // namespace albora::intake

// The proof thumbnail as WebP, encoded with libwebp: the web view's canvas quietly gives PNG
// when asked for WebP.
#pragma once

#include <cstdint>
#include <vector>

namespace albora {

// RGBA pixels (width × height × 4 bytes) at `quality` 0 … 100. Throws CommandError when the
// encoder fails or its output is not a RIFF … WEBP file.
std::vector<std::uint8_t> encode_webp_thumbnail(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                                                float quality);

bool is_webp_file(const std::vector<std::uint8_t>& bytes);
bool is_jpeg_file(const std::vector<std::uint8_t>& bytes);

}  // namespace albora

/*
 * Encodes RGBA pixels as WebP with libwebp and recognises WebP and JPEG data by its first bytes.
 * The encoder puts its own result through the same signature test.
 */
#include "output/proof/proof_thumbnail.hpp"

#include <webp/encode.h>

#include <cstring>

#include "shell/command.hpp"

namespace albora {

bool is_webp_file(const std::vector<std::uint8_t>& bytes) {
  // Bytes 4 to 7 hold the RIFF size and are skipped. The length test keeps both comparisons inside
  // the buffer.
  return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

bool is_jpeg_file(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff;
}

std::vector<std::uint8_t> encode_webp_thumbnail(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                                                float quality) {
  // Checked before the casts to int, so the row stride of width * 4 cannot overflow.
  if (width == 0 || height == 0 || width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION) {
    throw CommandError{"Could not render proof image."};
  }
  std::uint8_t* output = nullptr;
  const std::size_t size = WebPEncodeRGBA(rgba, static_cast<int>(width), static_cast<int>(height),
                                          static_cast<int>(width) * 4, quality, &output);
  std::vector<std::uint8_t> bytes;
  if (output) bytes.assign(output, output + size);
  // The buffer belongs to libwebp, so it is copied and then released here, ahead of the throw.
  WebPFree(output);
  if (size == 0 || !is_webp_file(bytes)) throw CommandError{"Could not render proof image."};
  return bytes;
}

}  // namespace albora

#include "intake/decoders/image_format.hpp"

#include <cstring>

namespace albora::intake {
namespace {

bool starts_with(std::span<const std::uint8_t> data, const char* prefix, std::size_t n) {
  return data.size() >= n && std::memcmp(data.data(), prefix, n) == 0;
}

}  // namespace

ImageFormat detect_image_format(std::span<const std::uint8_t> data) {
  if (starts_with(data, "\xFF\xD8\xFF", 3)) return ImageFormat::Jpeg;
  if (starts_with(data, "\x89PNG\r\n\x1A\n", 8)) return ImageFormat::Png;
  if (starts_with(data, "GIF87a", 6) || starts_with(data, "GIF89a", 6)) return ImageFormat::Gif;
  if (starts_with(data, "RIFF", 4) && data.size() >= 12 && std::memcmp(&data[8], "WEBP", 4) == 0) {
    return ImageFormat::WebP;
  }
  // Classic TIFF and BigTIFF, in either byte order.
  if (starts_with(data, "II*\0", 4) || starts_with(data, "MM\0*", 4) || starts_with(data, "II+\0", 4) ||
      starts_with(data, "MM\0+", 4)) {
    return ImageFormat::Tiff;
  }
  if (starts_with(data, "BM", 2)) return ImageFormat::Bmp;
  return ImageFormat::Unknown;
}

bool has_photo_signature(std::span<const std::uint8_t> data) {
  const ImageFormat format = detect_image_format(data);
  if (format != ImageFormat::Bmp) return format != ImageFormat::Unknown;
  // The information header's size, little-endian after the 14-byte file header: the OS/2 core
  // header (12) or one of the Windows headers (40 … 124), as the BMP decoder reads them.
  if (data.size() < 18) return false;
  const std::uint32_t dib_size = data[14] | (data[15] << 8) | (data[16] << 16) | (std::uint32_t{data[17]} << 24);
  return dib_size == 12 || (dib_size >= 40 && dib_size <= 124);
}

}  // namespace albora::intake

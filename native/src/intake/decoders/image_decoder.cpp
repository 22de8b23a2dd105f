#include "intake/decoders/image_decoder.hpp"

#include <cstring>

#include "intake/decoders/jpeg_decoder.hpp"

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

Image decode_image(std::span<const std::uint8_t> data) {
  switch (detect_image_format(data)) {
    case ImageFormat::Jpeg: return decode_jpeg(data);
    case ImageFormat::Png: return decode_png(data);
    case ImageFormat::Gif: return decode_gif(data);
    case ImageFormat::WebP: return decode_webp(data);
    case ImageFormat::Tiff: return decode_tiff(data);
    case ImageFormat::Bmp: return decode_bmp(data);
    case ImageFormat::Unknown: break;
  }
  throw DecodeError("The image format could not be determined");
}

}  // namespace albora::intake

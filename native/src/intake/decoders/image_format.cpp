#include "intake/decoders/image_format.hpp"

#include <algorithm>
#include <cstring>

namespace albora::intake {
namespace {

bool starts_with(std::span<const std::uint8_t> data, const char* prefix, std::size_t n) {
  return data.size() >= n && std::memcmp(data.data(), prefix, n) == 0;
}

std::uint32_t read32(std::span<const std::uint8_t> data, std::size_t at, bool little) {
  if (at + 4 > data.size()) return 0;
  const std::uint8_t* p = &data[at];
  return little ? p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24)
                : (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

bool brand_is(std::span<const std::uint8_t> data, std::size_t at, const char* brand) {
  return at + 4 <= data.size() && std::memcmp(&data[at], brand, 4) == 0;
}

// An ISO base media file ("ftyp" box first): HEIF with HEVC or AV1 pictures, or Canon's CR3.
ImageFormat iso_media_format(std::span<const std::uint8_t> data) {
  if (!brand_is(data, 4, "ftyp")) return ImageFormat::Unknown;
  static const char* const kHevc[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs"};
  for (const char* brand : kHevc) {
    if (brand_is(data, 8, brand)) return ImageFormat::Heif;
  }
  if (brand_is(data, 8, "avif") || brand_is(data, 8, "avis")) return ImageFormat::Avif;
  if (brand_is(data, 8, "crx ")) return ImageFormat::Raw;
  if (!brand_is(data, 8, "mif1") && !brand_is(data, 8, "msf1")) return ImageFormat::Unknown;
  // The generic image brand: the compatible brands (after the minor version) say which codec.
  const std::size_t box_end = std::min<std::size_t>(data.size(), read32(data, 0, false));
  for (std::size_t at = 16; at + 4 <= box_end; at += 4) {
    if (brand_is(data, at, "avif") || brand_is(data, at, "avis")) return ImageFormat::Avif;
  }
  return ImageFormat::Heif;
}

// A TIFF whose first directory describes a camera RAW file: a DNG version, a Canon CR2 marker
// after the header, or the sub-directories and camera make of the TIFF-based RAW formats.
bool tiff_is_camera_raw(std::span<const std::uint8_t> data) {
  const bool little = data[0] == 'I';
  if (little && brand_is(data, 8, "CR\x02\0")) return true;
  const std::uint32_t ifd = read32(data, 4, little);
  if (ifd < 8 || std::uint64_t{ifd} + 2 > data.size()) return false;
  const unsigned count = little ? data[ifd] | (data[ifd + 1] << 8) : (data[ifd] << 8) | data[ifd + 1];
  bool make = false, sub_ifds = false;
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t at = ifd + 2 + std::size_t{i} * 12;
    if (at + 12 > data.size()) break;
    const unsigned tag = little ? data[at] | (data[at + 1] << 8) : (data[at] << 8) | data[at + 1];
    if (tag == 50706) return true;  // DNGVersion
    if (tag == 0xC634) return true;  // DNGPrivateData, in Sony's and Pentax's RAW files
    if (tag == 271) make = true;
    if (tag == 330) sub_ifds = true;
  }
  return make && sub_ifds;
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
    return tiff_is_camera_raw(data) ? ImageFormat::Raw : ImageFormat::Tiff;
  }
  if (starts_with(data, "BM", 2)) return ImageFormat::Bmp;
  // Olympus ORF and Panasonic RW2 are TIFF with a magic of their own; Fujifilm RAF has its own header.
  if (starts_with(data, "IIRO", 4) || starts_with(data, "IIRS", 4) || starts_with(data, "MMOR", 4) ||
      starts_with(data, "IIU\0", 4) || starts_with(data, "FUJIFILMCCD-RAW", 15)) {
    return ImageFormat::Raw;
  }
  return iso_media_format(data);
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

const char* image_format_name(ImageFormat format) {
  switch (format) {
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Gif: return "GIF";
    case ImageFormat::WebP: return "WebP";
    case ImageFormat::Tiff: return "TIFF";
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Heif: return "HEIC";
    case ImageFormat::Avif: return "AVIF";
    case ImageFormat::Raw: return "RAW";
    case ImageFormat::Unknown: break;
  }
  return "unknown";
}

}  // namespace albora::intake

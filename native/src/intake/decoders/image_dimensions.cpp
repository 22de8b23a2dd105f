#include "intake/decoders/image_dimensions.hpp"

#include <cstring>

#include "intake/decoders/exif_orientation.hpp"
#include "intake/decoders/image_format.hpp"
#include "intake/decoders/jpeg_segments.hpp"

namespace albora::intake {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t be16(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
std::uint32_t le16(const std::uint8_t* p) { return (std::uint32_t{p[1]} << 8) | p[0]; }
std::uint32_t be32(const std::uint8_t* p) { return (be16(p) << 16) | be16(p + 2); }
std::uint32_t le32(const std::uint8_t* p) { return (le16(p + 2) << 16) | le16(p); }
std::uint32_t le24(const std::uint8_t* p) { return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]; }

std::optional<PixelDimensions> sized(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return std::nullopt;
  return PixelDimensions{width, height};
}

// Start-of-frame markers: C0 to CF but for DHT (C4), JPG (C8) and DAC (CC).
bool is_frame_header(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The frame header comes before the first scan. It may be cut short by the end of the head
// read: its first bytes are enough.
std::optional<PixelDimensions> jpeg_size(Bytes file) {
  JpegSegments segments(file);
  while (const auto segment = segments.next()) {
    if (!is_frame_header(segment->marker)) continue;
    // Precision, height, width. A height of 0 is given later (DNL): not a header's size.
    const Bytes header = segment->payload;
    if (header.size() < 5) return std::nullopt;
    return sized(be16(&header[3]), be16(&header[1]));
  }
  return std::nullopt;
}

std::optional<PixelDimensions> png_size(Bytes file) {
  if (file.size() < 24 || std::memcmp(&file[12], "IHDR", 4) != 0) return std::nullopt;
  const std::uint32_t width = be32(&file[16]), height = be32(&file[20]);
  // The format allows no more than 2^31 - 1 on a side.
  if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return std::nullopt;
  return sized(width, height);
}

std::optional<PixelDimensions> gif_size(Bytes file) {
  if (file.size() < 10) return std::nullopt;
  return sized(le16(&file[6]), le16(&file[8]));
}

std::optional<PixelDimensions> bmp_size(Bytes file) {
  if (file.size() < 18) return std::nullopt;
  const std::uint32_t header = le32(&file[14]);
  if (header == 12) {  // OS/2 core header: 16-bit sides
    if (file.size() < 22) return std::nullopt;
    return sized(le16(&file[18]), le16(&file[20]));
  }
  if (header < 40 || header > 124 || file.size() < 26) return std::nullopt;
  const auto width = static_cast<std::int32_t>(le32(&file[18]));
  const auto height = static_cast<std::int32_t>(le32(&file[22]));  // negative: stored top-down
  if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
  return sized(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height < 0 ? -height : height));
}

std::optional<PixelDimensions> webp_size(Bytes file) {
  if (file.size() < 30) return std::nullopt;
  const std::uint8_t* chunk = &file[12];
  const std::uint8_t* data = &file[20];
  if (std::memcmp(chunk, "VP8X", 4) == 0) {  // extended: the canvas, less one on each side
    return sized(le24(data + 4) + 1, le24(data + 7) + 1);
  }
  if (std::memcmp(chunk, "VP8L", 4) == 0) {  // lossless: signature, then 14 bits each, less one
    if (data[0] != 0x2F) return std::nullopt;
    const std::uint32_t bits = le32(data + 1);
    return sized((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  }
  if (std::memcmp(chunk, "VP8 ", 4) == 0) {  // lossy: frame tag, start code, 14-bit sides
    if (data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A) return std::nullopt;
    return sized(le16(data + 6) & 0x3FFF, le16(data + 8) & 0x3FFF);
  }
  return std::nullopt;
}

struct TiffHeader {
  bool big_endian = false;
  std::uint32_t directory = 0;  // offset of the first directory
};

std::optional<TiffHeader> tiff_header(Bytes file) {
  if (file.size() < 8 || file[0] != file[1] || (file[0] != 'I' && file[0] != 'M')) return std::nullopt;
  const bool big = file[0] == 'M';
  if ((big ? be16(&file[2]) : le16(&file[2])) != 42) return std::nullopt;  // BigTIFF and the RAW magics are not read here
  const std::uint32_t directory = big ? be32(&file[4]) : le32(&file[4]);
  if (directory < 8) return std::nullopt;
  return TiffHeader{big, directory};
}

struct TiffFacts {
  std::optional<PixelDimensions> size;
  std::uint32_t orientation = 1;
};

// ImageWidth (256), ImageLength (257) and Orientation (274) of the directory at `at`: values of
// one SHORT or LONG, held in the entry itself.
std::optional<TiffFacts> tiff_directory(Bytes data, std::size_t at, bool big) {
  const auto u16 = [&](std::size_t p) { return big ? be16(&data[p]) : le16(&data[p]); };
  const auto u32 = [&](std::size_t p) { return big ? be32(&data[p]) : le32(&data[p]); };
  if (at > data.size() || data.size() - at < 2) return std::nullopt;
  const std::size_t count = u16(at);
  std::uint32_t width = 0, height = 0, orientation = 1;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = at + 2 + i * 12;
    if (entry + 12 > data.size()) return std::nullopt;
    const std::uint32_t tag = u16(entry), type = u16(entry + 2), values = u32(entry + 4);
    if ((tag != 256 && tag != 257 && tag != 274) || values != 1) continue;
    std::uint32_t value = 0;
    if (type == 3) value = u16(entry + 8);       // SHORT
    else if (type == 4) value = u32(entry + 8);  // LONG
    else if (tag == 274) continue;               // an orientation of another type means none
    else return std::nullopt;
    (tag == 256 ? width : tag == 257 ? height : orientation) = value;
  }
  return TiffFacts{sized(width, height), orientation};
}

std::optional<PixelDimensions> tiff_size(Bytes file) {
  const auto header = tiff_header(file);
  if (!header) return std::nullopt;
  const auto facts = tiff_directory(file, header->directory, header->big_endian);
  return facts ? facts->size : std::nullopt;
}

PixelDimensions upright(PixelDimensions size, std::uint32_t orientation) {
  if (orientation >= 5 && orientation <= 8) std::swap(size.width, size.height);
  return size;
}

}  // namespace

std::optional<PixelDimensions> read_stored_dimensions(std::span<const std::uint8_t> head) {
  switch (detect_image_format(head)) {
    case ImageFormat::Jpeg: return jpeg_size(head);
    case ImageFormat::Png: return png_size(head);
    case ImageFormat::Gif: return gif_size(head);
    case ImageFormat::Bmp: return bmp_size(head);
    case ImageFormat::WebP: return webp_size(head);
    case ImageFormat::Tiff: return tiff_size(head);
    default: return std::nullopt;
  }
}

std::optional<PixelDimensions> read_upright_dimensions(std::span<const std::uint8_t> head) {
  const auto size = read_stored_dimensions(head);
  return size ? std::optional(upright(*size, read_orientation(head))) : std::nullopt;
}

std::optional<std::uint64_t> tiff_directory_beyond(std::span<const std::uint8_t> head) {
  if (detect_image_format(head) != ImageFormat::Tiff) return std::nullopt;
  const auto header = tiff_header(head);
  if (!header || header->directory + std::uint64_t{2} <= head.size()) return std::nullopt;
  return header->directory;
}

std::optional<PixelDimensions> read_tiff_directory_upright(std::span<const std::uint8_t> head, std::span<const std::uint8_t> directory) {
  const auto header = tiff_header(head);
  if (!header) return std::nullopt;
  const auto facts = tiff_directory(directory, 0, header->big_endian);
  return facts && facts->size ? std::optional(upright(*facts->size, facts->orientation)) : std::nullopt;
}

}  // namespace albora::intake

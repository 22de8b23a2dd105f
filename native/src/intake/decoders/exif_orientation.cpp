/*
 * Finds the EXIF block of a photo from its container's signature and reads the orientation out of
 * the TIFF structure inside. The container walkers return a part of the caller's own bytes, not a
 * copy, so a block is valid only as long as the file's bytes are. A failed search ends in an empty
 * span and a failed tag read in orientation 1, so callers need no error path. The capture time
 * reader starts from the same block search.
 */
#include "intake/decoders/exif_orientation.hpp"

#include "intake/decoders/image_format.hpp"
#include "intake/decoders/jpeg_segments.hpp"

#include <cstring>
#include <optional>

namespace albora::intake {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t kExifPrefix[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint16_t kOrientationTag = 274;

// The length is passed separately because some prefixes contain NUL bytes, which a string
// comparison would stop at.
bool starts_with(Bytes data, const void* prefix, std::size_t n) {
  return data.size() >= n && std::memcmp(data.data(), prefix, n) == 0;
}

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t le32(const std::uint8_t* p) {
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// Some writers put the JPEG-style "Exif\0\0" header in front of the TIFF data of PNG and WebP.
Bytes strip_exif_prefix(Bytes block) {
  return starts_with(block, kExifPrefix, sizeof kExifPrefix) ? block.subspan(sizeof kExifPrefix) : block;
}

// The first APP1 segment holding EXIF, before the scan; none once a segment is cut short.
Bytes exif_in_jpeg(Bytes file) {
  JpegSegments segments(file);
  while (const auto segment = segments.next()) {
    if (!segment->whole) return {};
    // APP1 also carries XMP, so the marker alone does not decide; the prefix must match too, and
    // it is cut off so that offsets count from the TIFF header.
    if (segment->marker == 0xE1 && starts_with(segment->payload, kExifPrefix, sizeof kExifPrefix)) {
      return segment->payload.subspan(sizeof kExifPrefix);
    }
  }
  return {};
}

Bytes exif_in_png(Bytes file) {
  std::size_t pos = 8;  // after the signature
  // Twelve bytes are the length, type and checksum of a chunk without data. This bound also keeps
  // the subtraction below from wrapping.
  while (pos + 12 <= file.size()) {
    const std::size_t length = be32(&file[pos]);
    const std::uint8_t* type = &file[pos + 4];
    if (length > file.size() - pos - 12) return {};
    if (std::memcmp(type, "eXIf", 4) == 0) return strip_exif_prefix(file.subspan(pos + 8, length));
    if (std::memcmp(type, "IEND", 4) == 0) return {};
    pos += 12 + length;
  }
  return {};
}

Bytes exif_in_webp(Bytes file) {
  std::size_t pos = 12;  // after "RIFF" size "WEBP"
  while (pos + 8 <= file.size()) {
    const std::size_t length = le32(&file[pos + 4]);
    if (length > file.size() - pos - 8) return {};
    if (std::memcmp(&file[pos], "EXIF", 4) == 0) return strip_exif_prefix(file.subspan(pos + 8, length));
    // A chunk of 5 bytes moves the position by 8 + 5 + 1 = 14.
    pos += 8 + length + (length & 1);  // chunks are padded to an even size
  }
  return {};
}

// Bounds-checked reads in the TIFF's own byte order.
class TiffReader {
 public:
  explicit TiffReader(Bytes data) : data_(data) {}

  // Must succeed before any other read, since u16 and u32 depend on the byte order it sets.
  bool read_byte_order() {
    if (starts_with(data_, "II", 2)) {
      little_ = true;
    } else if (starts_with(data_, "MM", 2)) {
      little_ = false;
    } else {
      return false;
    }
    return u16(2) == std::optional<std::uint32_t>(42);
  }

  std::optional<std::uint32_t> u8(std::size_t at) const {
    if (at >= data_.size()) return std::nullopt;
    return data_[at];
  }
  std::optional<std::uint32_t> u16(std::size_t at) const {
    if (at > data_.size() || data_.size() - at < 2) return std::nullopt;
    const std::uint8_t* p = &data_[at];
    return little_ ? (std::uint32_t{p[1]} << 8) | p[0] : (std::uint32_t{p[0]} << 8) | p[1];
  }
  std::optional<std::uint32_t> u32(std::size_t at) const {
    if (at > data_.size() || data_.size() - at < 4) return std::nullopt;
    return little_ ? le32(&data_[at]) : be32(&data_[at]);
  }

 private:
  Bytes data_;
  bool little_ = true;
};

// Takes the position of a 12-byte entry whose tag already matched. The usual SHORT with count 1
// needs 2 bytes, so its value is read at entry + 8.
std::optional<std::uint32_t> read_orientation_entry(const TiffReader& tiff, std::size_t entry) {
  const auto type = tiff.u16(entry + 2);
  const auto count = tiff.u32(entry + 4);
  if (!type || !count || *count == 0) return std::nullopt;
  std::size_t value_size = 0;
  switch (*type) {
    case 1: value_size = 1; break;  // BYTE
    case 3: value_size = 2; break;  // SHORT
    case 4: value_size = 4; break;  // LONG
    default: return std::nullopt;
  }
  // Values of up to four bytes sit in the entry itself; longer ones at the offset it holds.
  std::size_t at = entry + 8;
  // The product is formed in 64 bits: 2 * 0x80000001 cut to 32 bits would be 2 and pass for a
  // value stored in the entry.
  if (value_size * std::uint64_t{*count} > 4) {
    const auto offset = tiff.u32(entry + 8);
    if (!offset) return std::nullopt;
    at = *offset;
  }
  // Only the first value is read, even when the count is larger.
  switch (value_size) {
    case 1: return tiff.u8(at);
    case 2: return tiff.u16(at);
    default: return tiff.u32(at);
  }
}

}  // namespace

std::span<const std::uint8_t> find_exif_block(std::span<const std::uint8_t> file) {
  if (starts_with(file, "\xFF\xD8", 2)) return exif_in_jpeg(file);
  if (starts_with(file, "\x89PNG\r\n\x1A\n", 8)) return exif_in_png(file);
  // RIFF also wraps other formats, such as WAV, so the form type at byte 8 must match as well.
  if (starts_with(file, "RIFF", 4) && file.size() >= 12 && std::memcmp(&file[8], "WEBP", 4) == 0) {
    return exif_in_webp(file);
  }
  // A TIFF file is its own block, since its offsets already count from the start of the file.
  if (starts_with(file, "II*\0", 4) || starts_with(file, "MM\0*", 4)) return file;
  return {};
}

std::uint32_t orientation_from_tiff(std::span<const std::uint8_t> tiff_data) {
  TiffReader tiff(tiff_data);
  if (!tiff.read_byte_order()) return 1;
  const auto ifd0 = tiff.u32(4);
  if (!ifd0) return 1;
  const auto entries = tiff.u16(*ifd0);
  if (!entries) return 1;
  // The 16-bit count limits this to 65535 passes, and the first entry beyond the data ends it.
  for (std::uint32_t i = 0; i < *entries; ++i) {
    const std::size_t entry = std::size_t{*ifd0} + 2 + std::size_t{i} * 12;
    const auto tag = tiff.u16(entry);
    if (!tag) return 1;
    if (*tag == kOrientationTag) return read_orientation_entry(tiff, entry).value_or(1);
  }
  return 1;
}

std::uint32_t read_orientation(std::span<const std::uint8_t> file) {
  // Their decoders hand back upright pixels: a RAW file's TIFF orientation is already applied.
  if (photo_comes_upright(detect_image_format(file))) return 1;
  const auto block = find_exif_block(file);
  return block.empty() ? 1 : orientation_from_tiff(block);
}

}  // namespace albora::intake

// The photo formats the decoders read, told apart by their leading bytes. Kept apart from the
// decoders themselves so that the file checks can tell a photo without linking an image library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace albora::intake {

// Heif: HEIF with HEVC pictures (HEIC, from phones); Avif: HEIF with AV1 pictures; Raw: a camera
// RAW file (CR2, CR3, NEF, ARW, RAF, ORF, RW2, DNG). The TIFF-based RAW files are told from a
// plain TIFF by their first directory, so a signature check of the leading bytes alone calls
// them TIFF (both are photos).
enum class ImageFormat { Unknown, Jpeg, Png, Gif, WebP, Tiff, Bmp, Heif, Avif, Raw };

ImageFormat detect_image_format(std::span<const std::uint8_t> data);

// How many leading bytes `has_photo_signature` looks at (fewer are read from a short file).
inline constexpr std::size_t kPhotoSignatureBytes = 18;

// True when the leading bytes are those of a supported photo format. Stricter than
// `detect_image_format` where a format's magic alone is short: a BMP also needs a header size
// the decoder knows, so a text that happens to begin with "BM" is no photo.
bool has_photo_signature(std::span<const std::uint8_t> data);

// HEIF, AVIF and RAW decoders apply the file's own orientation: their pixels come upright.
inline bool photo_comes_upright(ImageFormat format) {
  return format == ImageFormat::Heif || format == ImageFormat::Avif || format == ImageFormat::Raw;
}

// The name a person knows the format by, for messages: "HEIC", "AVIF", "RAW", "JPEG" ...
const char* image_format_name(ImageFormat format);

}  // namespace albora::intake

// The photo formats the decoders read, told apart by their leading bytes. Kept apart from the
// decoders themselves so that the file checks can tell a photo without linking an image library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace albora::intake {

enum class ImageFormat { Unknown, Jpeg, Png, Gif, WebP, Tiff, Bmp };

ImageFormat detect_image_format(std::span<const std::uint8_t> data);

// How many leading bytes `has_photo_signature` looks at (fewer are read from a short file).
inline constexpr std::size_t kPhotoSignatureBytes = 18;

// True when the leading bytes are those of a supported photo format. Stricter than
// `detect_image_format` where a format's magic alone is short: a BMP also needs a header size
// the decoder knows, so a text that happens to begin with "BM" is no photo.
bool has_photo_signature(std::span<const std::uint8_t> data);

}  // namespace albora::intake

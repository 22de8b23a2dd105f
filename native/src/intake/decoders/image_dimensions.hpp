// A photo's pixel size read from its header alone, without decoding a pixel: the JPEG frame
// header, the PNG IHDR chunk, the GIF screen, the BMP information header, the WebP bitstream
// header and the first TIFF directory. Hostile input is expected: every read is bounds-checked,
// and whatever cannot be read (or lies beyond the bytes given) is no size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace albora::intake {

struct PixelDimensions {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PixelDimensions&) const = default;
};

// The size as stored, before any orientation. Phone and camera formats (HEIF, AVIF, RAW),
// whose decoders size the picture themselves, give none.
std::optional<PixelDimensions> read_stored_dimensions(std::span<const std::uint8_t> head);

// The size the photo shows at, upright: the stored size with its sides swapped when the EXIF
// orientation turns it a quarter (5 to 8).
std::optional<PixelDimensions> read_upright_dimensions(std::span<const std::uint8_t> head);

// A TIFF writer may put the first directory after the pixel data, past any head read. Then
// this is where it starts, for the caller to read `kTiffDirectoryBytes` there; otherwise nothing.
std::optional<std::uint64_t> tiff_directory_beyond(std::span<const std::uint8_t> head);
// Room for a directory of some 1,300 entries, far more than a photo's.
inline constexpr std::size_t kTiffDirectoryBytes = 16 * 1024;
// The upright size from that directory, read on its own (its first bytes the entry count); `head`
// gives the byte order.
std::optional<PixelDimensions> read_tiff_directory_upright(std::span<const std::uint8_t> head, std::span<const std::uint8_t> directory);

}  // namespace albora::intake

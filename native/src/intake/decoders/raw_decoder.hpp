// Camera RAW files (CR2, CR3, NEF, ARW, RAF, ORF, RW2, DNG) through LibRaw. Every image comes
// out upright: the camera's orientation is applied here, so the EXIF orientation of the
// TIFF-based formats is not applied again.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "intake/image.hpp"

namespace albora::intake {

struct RawDecode {
  Image image;
  bool from_preview = false;  // the camera's embedded preview, not a development of the raw data
};

// Thumbnails and display images: the embedded preview (JPEG previews decoded at the smallest
// IDCT scale that still covers long_side; 0: full size). A file without a usable preview is
// developed at half size instead. Throws DecodeError.
RawDecode decode_raw_preview(std::span<const std::uint8_t> data, std::uint32_t long_side = 0);

// Exports and the general decoder: a full demosaic with the camera's white balance, at half
// size when that still covers long_side (0: full size). When LibRaw cannot develop the file,
// the embedded preview, with from_preview set. Throws DecodeError; "This system cannot read
// RAW photos" when built without LibRaw.
RawDecode decode_raw(std::span<const std::uint8_t> data, std::uint32_t long_side = 0);

// The embedded preview of the RAW file open as `fd` (`size` bytes), as decode_raw_preview gives
// it, reading only what LibRaw asks for: the header and the preview, never the raw data that
// makes up most of the file. Nothing when that does not give a picture (no usable preview, a
// damaged file): the caller then reads the whole file, for a development or the full error.
std::optional<Image> decode_raw_preview_from_file(int fd, std::uint64_t size, std::uint32_t long_side);

}  // namespace albora::intake

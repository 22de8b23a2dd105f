// EXIF orientation reader: finds the EXIF block in a JPEG (APP1), TIFF, PNG (eXIf) or WebP
// (EXIF chunk) file and reads tag 274 of the primary image. Hostile input is expected: every
// read is bounds-checked and any problem means "no orientation" (1).
#pragma once

#include <cstdint>
#include <span>

namespace albora::intake {

// The TIFF-structured EXIF payload inside the container, or an empty span.
std::span<const std::uint8_t> find_exif_block(std::span<const std::uint8_t> file);

// Orientation tag of IFD0 in a TIFF structure; 1 when absent, unreadable or of another type.
std::uint32_t orientation_from_tiff(std::span<const std::uint8_t> tiff);

// Both of the above: the orientation of a photo file, 1 when it has none or when its decoder
// applies the orientation itself (HEIF, AVIF, camera RAW).
std::uint32_t read_orientation(std::span<const std::uint8_t> file);

}  // namespace albora::intake

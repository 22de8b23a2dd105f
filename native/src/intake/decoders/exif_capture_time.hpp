// Capture time reader: DateTimeOriginal, SubSecTimeOriginal and OffsetTimeOriginal of the EXIF
// sub-IFD, found in the same EXIF block as the orientation. Hostile input is expected: every
// read is bounds-checked and any problem means "no capture time".
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace albora::intake {

struct CaptureTime {
  // Milliseconds since the Unix epoch. With an offset the instant is exact; without one the
  // camera's wall-clock time is read as if it were UTC, which keeps one camera's photos in order.
  std::int64_t epoch_ms = 0;
  bool has_offset = false;
};

// From a TIFF-structured EXIF payload (see find_exif_block).
std::optional<CaptureTime> capture_time_from_tiff(std::span<const std::uint8_t> tiff);

// From a photo file (JPEG, PNG, WebP or TIFF); nothing when it carries no readable time.
std::optional<CaptureTime> read_capture_time(std::span<const std::uint8_t> file);

}  // namespace albora::intake

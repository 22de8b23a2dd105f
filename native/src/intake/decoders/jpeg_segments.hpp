// The marker segments at the head of a JPEG file, one after another, as every header reader
// (size, orientation, colour profile, the progressive preview) walks them. Hostile input is
// expected: every read is bounds-checked, and the walk says why it ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace albora::intake {

struct JpegSegment {
  std::uint8_t marker = 0;  // the byte after 0xFF: 0xE1 for APP1, 0xDA for SOS, ...
  std::size_t at = 0;       // offset of the marker's 0xFF; the payload starts at at + 4
  // The bytes after the length field, as far as the file holds them.
  std::span<const std::uint8_t> payload;
  // False when the declared length runs past the end of the bytes: `payload` is what there is.
  bool whole = true;
};

enum class JpegWalkEnd {
  Walking,     // not ended yet
  StartOfScan, // the last segment given was SOS: entropy-coded data follows
  EndOfImage,  // EOI
  OutOfBytes,  // the bytes ended between segments
  CutShort,    // the bytes ended inside a segment (a part of it may have been given)
  NotAMarker,  // a byte other than 0xFF where a marker belongs
  BadLength,   // a length under 2, which cannot even cover itself
};

class JpegSegments {
 public:
  // `from`: where the walk starts, by default just past SOI. A reader of several scans starts a
  // new walk where a scan's entropy-coded data ends.
  explicit JpegSegments(std::span<const std::uint8_t> file, std::size_t from = 2) : file_(file), at_(from) {}

  // The next segment, or nothing once the walk has ended. Fill bytes (0xFF before a marker) and
  // the markers without a length (TEM, RSTn, SOI) are stepped over. A segment cut short by the
  // end of the bytes and SOS are the last ones given.
  std::optional<JpegSegment> next();

  JpegWalkEnd end() const { return end_; }

 private:
  std::span<const std::uint8_t> file_;
  std::size_t at_;
  JpegWalkEnd end_ = JpegWalkEnd::Walking;
};

}  // namespace albora::intake

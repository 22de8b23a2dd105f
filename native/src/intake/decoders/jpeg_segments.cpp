/*
 * Walks a JPEG's marker segments without copying: each call to next() resumes at the offset the
 * last one left and returns a view into the caller's bytes. The first reason to stop stays in
 * end_, so later calls return nothing.
 */
#include "intake/decoders/jpeg_segments.hpp"

#include <algorithm>

namespace albora::intake {

namespace {

constexpr std::uint8_t kFill = 0xFF, kSos = 0xDA, kEoi = 0xD9;

// TEM, RST0 to RST7 and SOI stand alone: no length, no payload.
bool stands_alone(std::uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

}  // namespace

std::optional<JpegSegment> JpegSegments::next() {
  while (end_ == JpegWalkEnd::Walking) {
    // An empty file with the default start of 2 begins past its end; testing that first keeps the
    // unsigned subtraction from wrapping.
    if (at_ > file_.size() || file_.size() - at_ < 2) {
      end_ = JpegWalkEnd::OutOfBytes;
      break;
    }
    if (file_[at_] != 0xFF) {
      end_ = JpegWalkEnd::NotAMarker;
      break;
    }
    const std::uint8_t marker = file_[at_ + 1];
    if (marker == kFill) {
      ++at_;
      continue;
    }
    if (marker == kEoi) {
      end_ = JpegWalkEnd::EndOfImage;
      break;
    }
    if (stands_alone(marker)) {
      at_ += 2;
      continue;
    }
    if (file_.size() - at_ < 4) {
      end_ = JpegWalkEnd::CutShort;
      break;
    }
    const std::size_t length = (std::size_t{file_[at_ + 2]} << 8) | file_[at_ + 3];  // counts itself
    if (length < 2) {
      end_ = JpegWalkEnd::BadLength;
      break;
    }
    const std::size_t held = std::min(length - 2, file_.size() - (at_ + 4));
    const JpegSegment segment{marker, at_, file_.subspan(at_ + 4, held), held == length - 2};
    // The length leaves out the marker's two bytes: 16 means 14 payload bytes and a step of 18.
    at_ += 2 + length;
    if (!segment.whole) end_ = JpegWalkEnd::CutShort;
    else if (marker == kSos) end_ = JpegWalkEnd::StartOfScan;
    return segment;
  }
  return std::nullopt;
}

}  // namespace albora::intake

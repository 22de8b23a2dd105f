/*
 * Runs `JpegSegments` over short hand-written byte strings and compares both the segments it hands
 * out and the reason it stops. Each `WalkCase` pairs a file and a start offset with the expected
 * list of `Seen` and a `JpegWalkEnd`. The one parameterised test drains the walk with `next()`
 * before it asks for `end()`, so a new situation needs only a new table entry.
 */
#include "intake/decoders/jpeg_segments.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace albora::intake {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An owned copy of one segment, so that a whole walk can be collected and compared member by
// member with the expected list.
struct Seen {
  std::uint8_t marker;
  // Offset of the 0xFF directly before the marker code: with fill bytes at 2 and 3 and the code at
  // 5, this is 4.
  std::size_t at;
  // Excludes the two length bytes, which the length itself counts: 00 04 announces two payload
  // bytes.
  Bytes payload;
  // False when the bytes ran out first: a length of 0x10 promises 14 payload bytes, and with two
  // present those two are still given.
  bool whole;
  bool operator==(const Seen&) const = default;
};

// Bytes go through `int` because a `uint8_t` would print as a character; offsets come out in hex
// too, and `std::dec` restores the stream.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  out << std::hex << "{marker " << int{s.marker} << " at " << s.at << " payload";
  for (const std::uint8_t b : s.payload) out << ' ' << int{b};
  return out << (s.whole ? " whole}" : " cut}") << std::dec;
}

struct WalkCase {
  const char* name;
  Bytes file;
  // Usually 2, just past FF D8; it may also lie after scan data or beyond the end.
  std::size_t from;
  std::vector<Seen> segments;
  JpegWalkEnd end;
};

// Keeps GoogleTest's messages to the case name.
std::ostream& operator<<(std::ostream& out, const WalkCase& c) { return out << c.name; }

class Walk : public testing::TestWithParam<WalkCase> {};

TEST_P(Walk, GivesTheSegmentsAndSaysWhyItEnded) {
  const WalkCase& c = GetParam();
  JpegSegments walk(c.file, c.from);
  std::vector<Seen> seen;
  while (const auto segment = walk.next()) {
    seen.push_back({segment->marker, segment->at, Bytes(segment->payload.begin(), segment->payload.end()), segment->whole});
  }
  EXPECT_EQ(seen, c.segments);
  EXPECT_EQ(walk.end(), c.end);
  EXPECT_FALSE(walk.next()) << "an ended walk stays ended";
}

// Names become test name suffixes, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    JpegSegments, Walk,
    testing::Values(
        // The scan's entropy-coded bytes hold what would read as an APP1: never reached.
        WalkCase{"stops_after_the_scan_header",
                 {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0xAA, 0xBB, 0xFF, 0xDB, 0x00, 0x03, 0xCC, 0xFF, 0xDA, 0x00, 0x03, 0x01,
                  0x12, 0xFF, 0x00, 0xFF, 0xE1, 0x00, 0x02, 0xFF, 0xD9},
                 2,
                 {{0xE0, 2, {0xAA, 0xBB}, true}, {0xDB, 8, {0xCC}, true}, {0xDA, 13, {0x01}, true}},
                 JpegWalkEnd::StartOfScan},
        WalkCase{"steps_over_fill_bytes",
                 {0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xE1, 0x00, 0x02, 0xFF, 0xFF, 0xD9},
                 2,
                 {{0xE1, 4, {}, true}},
                 JpegWalkEnd::EndOfImage},
        WalkCase{"steps_over_markers_without_a_length",
                 {0xFF, 0xD8, 0xFF, 0xD0, 0xFF, 0x01, 0xFF, 0xD7, 0xFF, 0xD8, 0xFF, 0xE2, 0x00, 0x03, 0x07, 0xFF, 0xD9},
                 2,
                 {{0xE2, 10, {0x07}, true}},
                 JpegWalkEnd::EndOfImage},
        WalkCase{"a_segment_cut_short_is_given_as_far_as_it_goes",
                 {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x10, 0x01, 0x02},
                 2,
                 {{0xE1, 2, {0x01, 0x02}, false}},
                 JpegWalkEnd::CutShort},
        WalkCase{"a_length_past_the_end_of_the_bytes",
                 {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0xFF, 0xC0, 0xFF, 0xFF, 0x08},
                 2,
                 {{0xE0, 2, {}, true}, {0xC0, 6, {0x08}, false}},
                 JpegWalkEnd::CutShort},
        WalkCase{"a_scan_header_cut_short", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x0C, 0x01}, 2, {{0xDA, 2, {0x01}, false}}, JpegWalkEnd::CutShort},
        WalkCase{"a_marker_whose_length_is_missing", {0xFF, 0xD8, 0xFF, 0xE1, 0x00}, 2, {}, JpegWalkEnd::CutShort},
        WalkCase{"a_length_of_zero", {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x00, 0xFF, 0xD9}, 2, {}, JpegWalkEnd::BadLength},
        WalkCase{"a_length_of_one", {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01, 0xFF, 0xD9}, 2, {}, JpegWalkEnd::BadLength},
        WalkCase{"a_byte_where_a_marker_belongs", {0xFF, 0xD8, 0x00, 0xFF, 0xE1, 0x00, 0x02}, 2, {}, JpegWalkEnd::NotAMarker},
        WalkCase{"bytes_that_end_between_segments", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0xFF}, 2, {{0xE0, 2, {}, true}}, JpegWalkEnd::OutOfBytes},
        WalkCase{"nothing_after_the_start_of_image", {0xFF, 0xD8}, 2, {}, JpegWalkEnd::OutOfBytes},
        WalkCase{"a_start_past_the_end", {0xFF, 0xD8}, 40, {}, JpegWalkEnd::OutOfBytes},
        // A reader of several scans walks on from where a scan's entropy-coded data ends.
        WalkCase{"a_walk_started_after_scan_data",
                 {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0x55, 0x66, 0xFF, 0xC4, 0x00, 0x03, 0x09, 0xFF, 0xD9},
                 8,
                 {{0xC4, 8, {0x09}, true}},
                 JpegWalkEnd::EndOfImage}),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace albora::intake

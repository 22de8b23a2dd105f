/*
 * Builds small TIFF blocks that carry EXIF date tags and checks the capture time read from them.
 * exif_with lays out a block, the table test wraps it in a JPEG for read_capture_time in both byte
 * orders, and the last test hands damaged blocks straight to capture_time_from_tiff. Expected
 * times are in milliseconds, next to a flag that tells whether a usable offset came with the date.
 */
#include "intake/decoders/exif_capture_time.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.hpp"

namespace albora::intake {
namespace {

using test::FileBytes;

struct Tag {
  std::uint16_t id;
  std::string text;  // ASCII value, NUL added here
};

// A TIFF structure: IFD0 with an EXIF pointer, the EXIF IFD with the given ASCII tags and
// their values after it.
FileBytes exif_with(const std::vector<Tag>& tags, bool big_endian) {
  FileBytes out;
  const auto u16 = [&](std::uint32_t v) { test::put_u16(out, v, big_endian); };
  const auto u32 = [&](std::uint32_t v) { test::put_u32(out, v, big_endian); };
  out.push_back(big_endian ? 'M' : 'I');
  out.push_back(big_endian ? 'M' : 'I');
  u16(42);
  u32(8);
  // IFD0: one entry, the EXIF pointer (LONG).
  u16(1);
  u16(0x8769);
  u16(4);
  u32(1);
  // Header 8, entry count 2, one entry 12 and the next-IFD link 4 put the EXIF IFD at byte 26.
  u32(8 + 2 + 12 + 4);
  u32(0);
  // EXIF IFD at 26.
  const std::uint32_t ifd = 26;
  // Long values start right behind the EXIF IFD: with two tags that is 26 + 2 + 24 + 4 = 56.
  const std::uint32_t values = ifd + 2 + 12 * static_cast<std::uint32_t>(tags.size()) + 4;
  u16(static_cast<std::uint32_t>(tags.size()));
  std::uint32_t at = values;
  FileBytes tail;
  for (const Tag& tag : tags) {
    // The NUL is part of an ASCII count, so a 19-character date counts 20 and goes to the tail,
    // while "25" counts 3 and stays in its entry.
    const std::uint32_t count = static_cast<std::uint32_t>(tag.text.size()) + 1;
    u16(tag.id);
    u16(2);
    u32(count);
    // TIFF keeps values of up to four bytes in the entry itself. An offset written there would be
    // read as the text.
    if (count <= 4) {
      FileBytes inline_value(tag.text.begin(), tag.text.end());
      inline_value.resize(4, 0);
      out.insert(out.end(), inline_value.begin(), inline_value.end());
    } else {
      u32(at);
      tail.insert(tail.end(), tag.text.begin(), tag.text.end());
      tail.push_back(0);
      // Has to grow by exactly what went into the tail, NUL included, or the offsets of later tags
      // would be wrong.
      at += count;
    }
  }
  u32(0);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// 2023-06-10 14:30:05 UTC in milliseconds since the epoch.
constexpr std::int64_t kBase = 1686407405000;

struct TimeCase {
  const char* name;
  std::vector<Tag> tags;
  std::optional<std::int64_t> expected;
  bool has_offset;
};

// Sub-seconds are a decimal fraction: "25" adds 250 ms, "5" adds 500 and "123456" is cut to 123.
// Offsets are taken off the wall clock: 16:30:05 at +02:00 and 09:00:05 at -05:30 both mean
// 14:30:05 UTC.
const TimeCase kTimes[] = {
    {"wall_clock_only", {{0x9003, "2023:06:10 14:30:05"}}, kBase, false},
    {"sub_seconds", {{0x9003, "2023:06:10 14:30:05"}, {0x9291, "25"}}, kBase + 250, false},
    {"long_sub_seconds", {{0x9003, "2023:06:10 14:30:05"}, {0x9291, "123456"}}, kBase + 123, false},
    {"offset_east", {{0x9003, "2023:06:10 16:30:05"}, {0x9011, "+02:00"}}, kBase, true},
    {"offset_west_with_sub_seconds",
     {{0x9003, "2023:06:10 09:00:05"}, {0x9011, "-05:30"}, {0x9291, "5"}},
     kBase + 500,
     true},
    {"dashes_in_date", {{0x9003, "2023-06-10 14:30:05"}}, kBase, false},
    {"blank_date", {{0x9003, "    :  :     :  :  "}}, std::nullopt, false},
    {"zero_date", {{0x9003, "0000:00:00 00:00:00"}}, std::nullopt, false},
    {"month_out_of_range", {{0x9003, "2023:13:10 14:30:05"}}, std::nullopt, false},
    {"truncated_text", {{0x9003, "2023:06:10"}}, std::nullopt, false},
    {"bad_offset_ignored", {{0x9003, "2023:06:10 14:30:05"}, {0x9011, "02:00"}}, kBase, false},
    {"only_sub_seconds", {{0x9291, "25"}}, std::nullopt, false},
};

class CaptureTimes : public ::testing::TestWithParam<std::tuple<TimeCase, bool>> {};

TEST_P(CaptureTimes, ReadFromTheExifIfdInAJpeg) {
  const auto& [c, big_endian] = GetParam();
  const FileBytes jpeg = test::make_jpeg(test::flat_image(4, 4, 3, 90), {.exif = exif_with(c.tags, big_endian)});
  const auto time = read_capture_time(jpeg);
  // Stops here when only one side has a time, so the expected value is not dereferenced while
  // empty.
  ASSERT_EQ(time.has_value(), c.expected.has_value());
  if (time) {
    EXPECT_EQ(time->epoch_ms, *c.expected);
    EXPECT_EQ(time->has_offset, c.has_offset);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CaptureTimes, ::testing::Combine(::testing::ValuesIn(kTimes), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_big_endian" : "_little_endian");
                         });

TEST(CaptureTime, AbsentWithoutAnExifPointer) {
  // The orientation-only block of the fixtures has IFD0 and nothing else.
  EXPECT_FALSE(capture_time_from_tiff(test::exif_block(6)).has_value());
  EXPECT_FALSE(read_capture_time(test::make_jpeg(test::flat_image(4, 4, 3, 90))).has_value());
}

TEST(CaptureTime, HostileBlocksAreRefusedWithinBounds) {
  FileBytes block = exif_with({{0x9003, "2023:06:10 14:30:05"}}, false);
  // Every shorter prefix and every single-byte corruption reads safely (asan/ubsan builds check).
  for (std::size_t n = 0; n < block.size(); ++n) {
    (void)capture_time_from_tiff(std::span<const std::uint8_t>(block.data(), n));
  }
  for (std::size_t i = 0; i < block.size(); ++i) {
    FileBytes broken = block;
    broken[i] ^= 0xFF;
    (void)capture_time_from_tiff(broken);
  }
  // A pointer back to IFD0 itself is not followed.
  FileBytes loop = block;
  // Bytes 18 to 21 are the value field of the only IFD0 entry: 8 for the header, 2 for the count
  // and 8 into the entry. Little-endian 8 is the offset of IFD0.
  loop[18] = 8;
  loop[19] = loop[20] = loop[21] = 0;
  EXPECT_FALSE(capture_time_from_tiff(loop).has_value());
}

}  // namespace
}  // namespace albora::intake

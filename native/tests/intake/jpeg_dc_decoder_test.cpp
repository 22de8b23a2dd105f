#include "intake/decoders/jpeg_dc_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "fixtures.hpp"
#include "intake/decoders/jpeg_decoder.hpp"
#include "intake/rendition_bundle.hpp"

namespace albora::intake {
namespace {

using test::FileBytes;

// libjpeg's own eighth-scale decode of the same file, every scan read.
Image libjpeg_eighth(const FileBytes& jpeg) {
  FastJpegResult full = decode_jpeg_scaled(jpeg, 1, /*dc_only=*/false);
  EXPECT_TRUE(full.image) << full.failure;
  EXPECT_EQ(full.scale, 1);
  return std::move(*full.image);
}

struct Difference {
  int max = 0;
  double mean = 0;
};

Difference compare(const Image& a, const Image& b) {
  Difference d;
  EXPECT_EQ(a.width(), b.width());
  EXPECT_EQ(a.height(), b.height());
  if (a.size_bytes() != b.size_bytes()) return {255, 255};
  long total = 0;
  for (std::size_t i = 0; i < a.size_bytes(); ++i) {
    const int diff = std::abs(a.data()[i] - b.data()[i]);
    d.max = std::max(d.max, diff);
    total += diff;
  }
  d.mean = static_cast<double>(total) / static_cast<double>(a.size_bytes());
  return d;
}

struct DcCase {
  const char* name;
  test::JpegOptions options;
  std::uint32_t width, height;
  int max_difference;     // against libjpeg's eighth scale
  double mean_difference;
};

class DcOnlyDecode : public ::testing::TestWithParam<DcCase> {};

TEST_P(DcOnlyDecode, MatchesTheFullDecodeAtAnEighth) {
  const DcCase& c = GetParam();
  const FileBytes jpeg = test::make_jpeg(test::gradient_image(c.width, c.height), c.options);
  const std::optional<Image> dc = decode_progressive_jpeg_dc(jpeg);
  ASSERT_TRUE(dc);
  EXPECT_EQ(dc->width(), (c.width + 7) / 8);
  EXPECT_EQ(dc->height(), (c.height + 7) / 8);
  const Difference d = compare(*dc, libjpeg_eighth(jpeg));
  EXPECT_LE(d.max, c.max_difference);
  EXPECT_LE(d.mean, c.mean_difference);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DcOnlyDecode,
    ::testing::Values(
        // Greyscale: one 1 x 1 inverse DCT per block, exactly libjpeg's.
        DcCase{"grey", {.components = 1, .progressive = true}, 203, 97, 0, 0.0},
        DcCase{"grey_restarts", {.components = 1, .progressive = true, .restart_rows = 1}, 203, 97, 0, 0.0},
        // Colour without subsampling: only the colour conversion's rounding differs.
        DcCase{"colour_444", {.progressive = true, .chroma_subsampled = false}, 160, 120, 2, 0.5},
        // Subsampled chroma is replicated where libjpeg scales it with a 2 x 2 inverse DCT.
        DcCase{"colour_420", {.progressive = true}, 333, 250, 12, 1.5},
        DcCase{"colour_420_restarts", {.progressive = true, .restart_rows = 2}, 333, 250, 12, 1.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DcOnlyDecode, LeavesOtherFilesToLibjpeg) {
  const Image image = test::gradient_image(64, 48);
  EXPECT_FALSE(decode_progressive_jpeg_dc(test::make_jpeg(image)));  // baseline
  EXPECT_FALSE(decode_progressive_jpeg_dc(test::make_jpeg(image, {.components = 4, .progressive = true})));
  EXPECT_FALSE(decode_progressive_jpeg_dc(FileBytes{}));
  EXPECT_FALSE(decode_progressive_jpeg_dc(FileBytes{0xFF, 0xD8}));
}

TEST(DcOnlyDecode, TruncatedFilesNeverCrash) {
  const FileBytes jpeg = test::make_jpeg(test::random_image(120, 90, 3, 8), {.progressive = true});
  for (std::size_t cut = 2; cut < jpeg.size(); cut += 37) {
    const auto image = decode_progressive_jpeg_dc(std::span(jpeg).first(cut));
    if (image) {
      EXPECT_EQ(image->width(), 15u);
    }
  }
}

TEST(DcOnlyDecode, UsedOnlyAtAnEighth) {
  const FileBytes jpeg = test::make_jpeg(test::gradient_image(800, 600), {.progressive = true});
  const FastJpegResult eighth = decode_jpeg_scaled(jpeg, 100);
  ASSERT_TRUE(eighth.image);
  EXPECT_TRUE(eighth.dc_only);
  const FastJpegResult quarter = decode_jpeg_scaled(jpeg, 101);
  ASSERT_TRUE(quarter.image);
  EXPECT_FALSE(quarter.dc_only);
  EXPECT_EQ(quarter.scale, 2);
}

// A DHT segment for one DC table: code counts by length (1 to 16) and as many symbols.
FileBytes dc_table_segment(int table, const std::vector<int>& counts) {
  FileBytes segment = {0xFF, 0xC4, 0, 0, static_cast<std::uint8_t>(table)};  // the length is set at the end
  int total = 0;
  for (int length = 0; length < 16; ++length) {
    const int n = length < static_cast<int>(counts.size()) ? counts[static_cast<std::size_t>(length)] : 0;
    segment.push_back(static_cast<std::uint8_t>(n));
    total += n;
  }
  for (int i = 0; i < total; ++i) segment.push_back(static_cast<std::uint8_t>(i % 12));
  const std::size_t length = segment.size() - 2;
  segment[2] = static_cast<std::uint8_t>(length >> 8);
  segment[3] = static_cast<std::uint8_t>(length);
  return segment;
}

// The file with `segment` right after the start of image, or right before its first scan.
FileBytes with_segment(const FileBytes& jpeg, const FileBytes& segment, bool before_first_scan) {
  std::size_t at = 2;
  while (before_first_scan && !(jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA)) {
    at += 2 + ((jpeg[at + 2] << 8) | jpeg[at + 3]);
  }
  FileBytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
  out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
  return out;
}

struct BadTableCase {
  const char* name;
  std::vector<int> counts;
};

class InvalidHuffmanTable : public ::testing::TestWithParam<BadTableCase> {};

// Wide enough that a 400-pixel thumbnail is read from the DC scans alone.
const FileBytes& wide_progressive() {
  static const FileBytes jpeg = test::make_jpeg(test::gradient_image(3200, 16), {.components = 1, .progressive = true});
  return jpeg;
}

// A table nobody uses: the DC decoder declines the file and libjpeg, which checks only the
// tables a scan uses, makes the renditions.
TEST_P(InvalidHuffmanTable, UnusedTableLeavesTheFileToLibjpeg) {
  const FileBytes jpeg = with_segment(wide_progressive(), dc_table_segment(3, GetParam().counts), false);
  EXPECT_FALSE(decode_progressive_jpeg_dc(jpeg));
  RenditionTrace trace;
  const auto bundle = build_rendition_bundle(jpeg, 400, 0, &trace);
  ASSERT_TRUE(bundle.ok()) << bundle.error();
  EXPECT_TRUE(trace.fast_path);
  EXPECT_FALSE(trace.dc_only);
  EXPECT_EQ(trace.decoded_width, 400u);
}

// The table the DC scan uses: the request fails with libjpeg's text.
TEST_P(InvalidHuffmanTable, UsedTableFailsWithTheDecodersText) {
  const FileBytes jpeg = with_segment(wide_progressive(), dc_table_segment(0, GetParam().counts), true);
  EXPECT_FALSE(decode_progressive_jpeg_dc(jpeg));
  const auto bundle = build_rendition_bundle(jpeg, 400, 0);
  ASSERT_FALSE(bundle.ok());
  EXPECT_EQ(bundle.error(), "JPEG: Bogus Huffman table definition");
}

INSTANTIATE_TEST_SUITE_P(
    Tables, InvalidHuffmanTable,
    ::testing::Values(
        // More codes of length 1 than there are: the lookup table would be written far past its end.
        BadTableCase{"three_codes_of_length_1", {3}},
        BadTableCase{"two_hundred_codes_of_length_1", {200}},
        BadTableCase{"one_code_too_many_at_length_9", {2, 0, 0, 0, 0, 0, 0, 0, 1}},
        BadTableCase{"one_code_too_many_at_length_16", {0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        // The all-ones code is reserved; libjpeg refuses a table that uses it.
        BadTableCase{"all_ones_code", {2}},
        BadTableCase{"all_ones_code_at_length_3", {0, 3, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace albora::intake

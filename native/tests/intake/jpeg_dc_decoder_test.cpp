#include "intake/jpeg_dc_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "fixtures.hpp"
#include "intake/jpeg_decoder.hpp"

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

}  // namespace
}  // namespace albora::intake

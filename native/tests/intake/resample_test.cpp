/*
 * Checks the Lanczos resampler from its integer weights up to whole images. The weight tests pin
 * the sums and source ranges that the pixel loops build on. The scalar path then serves as the
 * reference: each vector level must match it byte for byte, and a windowed resample must match the
 * same rectangle cut from a full scalar one. The last tests cover the size arithmetic that fits an
 * image within a limit, and how alpha is handled while shrinking.
 */
#include "intake/resample/resample.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "fixtures.hpp"
#include "intake/resample/geometry.hpp"
#include "intake/resample/lanczos_weights.hpp"

namespace albora::intake {
namespace {

// The shape is compared first, so memcmp runs only when both images have the same dimensions and
// channel count.
bool same_pixels(const Image& a, const Image& b) {
  return a.width() == b.width() && a.height() == b.height() && a.channels() == b.channels() &&
         std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

TEST(LanczosWeights, EachOutputSumsToOneAndStaysInsideTheSource) {
  // The pairs cover no change, a shrink by one pixel, strong reductions, and sources smaller than
  // the kernel.
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{100, 100}, {100, 99}, {1500, 1400}, {6000, 400},
                                                           {7, 3},     {5, 1},    {1, 1},      {10000, 400}};
  for (const auto& [in, out] : sizes) {
    const AxisWeights axis = lanczos3_weights(in, out);
    ASSERT_EQ(axis.taps % 4, 0u);
    for (std::uint32_t i = 0; i < out; ++i) {
      const std::int16_t* w = &axis.weights[std::size_t{i} * axis.taps];
      // The sum must be exact, not close: a missing unit would darken flat areas slightly. The int
      // start value keeps the running total out of 16 bits.
      EXPECT_EQ(std::accumulate(w, w + axis.taps, 0), 1 << kWeightBits) << in << "->" << out << " output " << i;
      // A source shorter than the tap count cannot hold the whole window, so the bound is checked
      // only where it can. For 1 to 1, taps is a multiple of four and the source has one pixel, so
      // the check is skipped.
      if (in >= axis.taps) {
        EXPECT_LE(axis.start[i] + axis.taps, in) << in << "->" << out;
      }
    }
  }
}

TEST(LanczosWeights, SameSizeIsTheIdentity) {
  const AxisWeights axis = lanczos3_weights(50, 50);
  for (std::uint32_t i = 0; i < 50; ++i) {
    for (std::uint32_t k = 0; k < axis.taps; ++k) {
      // Tap k of output i reads source pixel start + k. With a start of 6, output 10 has its full
      // weight at k = 4, and the other taps, padding included, must be zero.
      const bool centre = axis.start[i] + k == i;
      EXPECT_EQ(axis.weights[i * axis.taps + k], centre ? 1 << kWeightBits : 0);
    }
  }
}

struct ResampleCase {
  std::uint32_t in_w, in_h, out_w, out_h;
  int channels;
};

class VectorPaths : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(VectorPaths, GiveTheScalarResultByteForByte) {
  const ResampleCase& c = GetParam();
  // The last argument depends only on the source size (64x48 gives 64 * 31 + 48 = 2032), so a
  // failing case can be repeated with the same pixels.
  const Image source = test::random_image(c.in_w, c.in_h, c.channels, c.in_w * 31 + c.in_h);
  const Image scalar = resample_lanczos3(source, c.out_w, c.out_h, SimdLevel::Scalar);
  ASSERT_EQ(scalar.width(), c.out_w);
  ASSERT_EQ(scalar.height(), c.out_h);
  for (SimdLevel level : {SimdLevel::Sse41, SimdLevel::Avx2}) {
    if (!simd_level_supported(level)) {
      // An unsupported level fails the test instead of passing unnoticed, but the loop still goes
      // on to the next level.
      ADD_FAILURE() << simd_level_name(level) << " not available on this processor: path untested";
      continue;
    }
    EXPECT_TRUE(same_pixels(resample_lanczos3(source, c.out_w, c.out_h, level), scalar)) << simd_level_name(level);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, VectorPaths,
    ::testing::Values(ResampleCase{64, 48, 32, 24, 3}, ResampleCase{64, 48, 32, 24, 4},
                      ResampleCase{1500, 1000, 1400, 933, 3}, ResampleCase{750, 500, 400, 267, 4},
                      ResampleCase{301, 7, 17, 3, 3}, ResampleCase{9, 9, 2, 2, 4}, ResampleCase{3, 200, 1, 13, 3},
                      ResampleCase{1000, 1, 400, 1, 3}, ResampleCase{1, 1000, 1, 37, 4},
                      ResampleCase{97, 61, 97, 30, 3}, ResampleCase{97, 61, 40, 61, 4},
                      ResampleCase{4000, 40, 13, 40, 3}),
    [](const auto& info) {
      // Test names must be unique and free of punctuation. The first case becomes
      // 64x48_to_32x24_c3, and the channel suffix is what separates it from the second.
      const ResampleCase& c = info.param;
      return std::to_string(c.in_w) + "x" + std::to_string(c.in_h) + "_to_" + std::to_string(c.out_w) + "x" +
             std::to_string(c.out_h) + "_c" + std::to_string(c.channels);
    });

// The pixels of `image` inside `w`.
Image crop(const Image& image, PixelWindow w) {
  // The window must lie inside the image; nothing here checks it.
  Image out(w.width, w.height, image.channels());
  for (std::uint32_t y = 0; y < w.height; ++y) {
    // Offsets and lengths are in bytes: a window at x 17, 101 wide, with 3 channels, skips 51
    // bytes and copies 303 from each row.
    std::memcpy(out.row(y), image.row(w.y + y) + std::size_t{w.x} * image.channels(), std::size_t{w.width} * image.channels());
  }
  return out;
}

TEST(ResampleWindow, IsTheSameBytesAsThatPartOfTheWholeResample) {
  struct Case {
    std::uint32_t in_w, in_h, out_w, out_h;
    int channels;
    PixelWindow window;
  };
  const Case cases[] = {
      {1500, 1000, 1400, 933, 3, {0, 200, 1400, 450}},  // a band across, as a wide frame shows
      {1500, 1000, 1400, 933, 4, {300, 0, 500, 933}},   // a band down
      {750, 500, 400, 267, 3, {17, 33, 101, 57}},       // inside, both axes
      {750, 500, 400, 267, 3, {399, 266, 1, 1}},        // the last pixel
      {97, 61, 97, 30, 3, {10, 5, 60, 20}},             // columns unchanged
      {97, 61, 40, 61, 4, {3, 10, 30, 40}},             // rows unchanged
      {64, 48, 64, 48, 3, {8, 8, 16, 16}},              // nothing resized
      {64, 48, 32, 24, 3, {0, 0, 32, 24}},              // the whole
  };
  for (const Case& c : cases) {
    const Image source = test::random_image(c.in_w, c.in_h, c.channels, c.in_w * 7 + c.in_h);
    // One scalar resample of the whole serves as reference for every level, so this also ties the
    // windowed vector paths to the scalar result.
    const Image whole = resample_lanczos3(source, c.out_w, c.out_h, SimdLevel::Scalar);
    for (SimdLevel level : {SimdLevel::Scalar, SimdLevel::Sse41, SimdLevel::Avx2}) {
      if (!simd_level_supported(level)) continue;
      // The windowed call takes its image by move, so each level needs a fresh one while source
      // stays intact for the next.
      Image copy = resample_lanczos3(source, c.in_w, c.in_h);  // an unchanged copy to give away
      const Image part = resample_lanczos3_window(std::move(copy), c.out_w, c.out_h, c.window, level);
      EXPECT_TRUE(same_pixels(part, crop(whole, c.window)))
          << c.in_w << "x" << c.in_h << " -> " << c.out_w << "x" << c.out_h << " window " << c.window.x << ","
          << c.window.y << " " << c.window.width << "x" << c.window.height << " " << simd_level_name(level);
    }
  }
}

TEST(Resample, FlatStaysFlatAndExtremesDoNotOverflow) {
  for (std::uint8_t value : {0, 1, 128, 254, 255}) {
    // Weights that sum exactly to one must give back the input value, even at 0 and 255, where any
    // rounding drift would show or leave the byte range.
    const Image out = resample_lanczos3(test::flat_image(123, 77, 4, value), 40, 25);
    for (std::size_t i = 0; i < out.size_bytes(); ++i) ASSERT_EQ(out.data()[i], value) << int(value);
  }
  // A hard black-white edge rings; the ringing is clamped, never wrapped.
  Image edge(64, 8, 3);
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) std::memset(edge.row(y) + x * 3, x < 32 ? 0 : 255, 3);
  }
  // The height stays 8, so only the columns are resampled, and the edge lands near output column
  // 10. The two checks read the first and last of the 21 columns.
  const Image out = resample_lanczos3(edge, 21, 8);
  EXPECT_EQ(out.row(0)[0], 0);
  EXPECT_EQ(out.row(0)[20 * 3], 255);
}

struct FitCase {
  std::uint32_t w, h, limit, out_w, out_h;
};

class FittedSize : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittedSize, ScalesTheLongSideRoundingHalvesAwayFromZero) {
  // The short side follows the long side's ratio: 6000x4000 at 1400 gives 4000 * 1400 / 6000 =
  // 933.33, so 933, while 4000x6000 at 400 gives 266.67, so 267.
  const FitCase& c = GetParam();
  EXPECT_EQ(fitted_size(c.w, c.h, c.limit), std::make_pair(c.out_w, c.out_h));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FittedSize,
    ::testing::Values(FitCase{6000, 4000, 1400, 1400, 933}, FitCase{4000, 6000, 400, 267, 400},
                      FitCase{300, 200, 400, 300, 200},    // already small: unchanged
                      FitCase{400, 10, 400, 400, 10},      // exactly the limit
                      FitCase{10000, 1, 400, 400, 1},      // never below one pixel
                      FitCase{1000, 25, 100, 100, 3},      // 2.5 rounds up, away from zero
                      FitCase{1000, 15, 100, 100, 2},      // 1.5 rounds up too
                      FitCase{1000, 5, 500, 500, 3},       // exactly 2.5: away from zero, not to even
                      FitCase{500, 500, 0, 1, 1},          // a zero limit still leaves a pixel
                      FitCase{0, 0, 10, 0, 0}));

TEST(FitWithin, KeepsImagesThatAlreadyFit) {
  const Image source = test::random_image(30, 20, 3, 7);
  // Expected and actual images come from the same unchanged-size call, so a difference can only
  // come from fit_within.
  const Image copy = resample_lanczos3(source, 30, 20);
  const Image out = fit_within(resample_lanczos3(source, 30, 20), 400);
  EXPECT_TRUE(same_pixels(out, copy));
}

TEST(FitWithin, PremultipliesAlphaSoTransparentColourDoesNotBleed) {
  // Left half opaque grey, right half fully transparent but bright red underneath.
  Image image(64, 16, 4);
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 64; ++x) {
      std::uint8_t* p = image.row(y) + x * 4;
      if (x < 32) {
        p[0] = p[1] = p[2] = 100;
        p[3] = 255;
      } else {
        p[0] = 255;
        p[1] = p[2] = 0;
        p[3] = 0;
      }
    }
  }
  // 64x16 fitted to 16 becomes 16x4, so each output pixel spans four source columns and the edge
  // at column 32 falls between output columns 7 and 8.
  const Image out = fit_within(std::move(image), 16);
  ASSERT_EQ(out.width(), 16u);
  // Next to the edge the alpha falls, but the visible colour stays grey: the red hidden under
  // the transparent half does not leak into it.
  for (std::uint32_t x = 0; x < 9; ++x) {
    const auto p = test::pixel(out, x, 2);
    if (p[3] < 8) continue;  // too transparent for its colour to carry meaning
    EXPECT_NEAR(p[0], p[1], 2) << "x " << x;
    EXPECT_NEAR(p[0], p[2], 2) << "x " << x;
  }
  // Column 2 is centred on source position 10 and the kernel reaches 12 either way, so it sees
  // only opaque grey. Column 15, centred on 62, sees only transparent pixels.
  EXPECT_EQ(test::pixel(out, 2, 2), (std::vector<int>{100, 100, 100, 255}));
  EXPECT_EQ(test::pixel(out, 15, 2)[3], 0);
}

}  // namespace
}  // namespace albora::intake

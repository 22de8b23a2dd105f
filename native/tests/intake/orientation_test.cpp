/*
 * Checks how apply_orientation turns and mirrors an image for each EXIF orientation value. Each
 * parameterised case feeds the same numbered 3 x 2 image through the function and reads the result
 * back row by row, so a misplaced pixel shows up as a wrong number in the list. A separate test
 * uses four channels to check that a pixel's bytes travel together.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "intake/resample/geometry.hpp"

namespace albora::intake {
namespace {

// A 3 x 2 image whose pixels are numbered 1..6 row by row (value in every channel):
//   1 2 3
//   4 5 6
Image numbered() {
  Image image(3, 2, 3);
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 3; ++x) {
      for (int c = 0; c < 3; ++c) image.row(y)[x * 3 + c] = static_cast<std::uint8_t>(1 + y * 3 + x);
    }
  }
  return image;
}

struct OrientationCase {
  std::uint32_t orientation;
  std::uint32_t width, height;
  // The expected numbers in the output's own row order, so orientations 5 to 8 list three rows of
  // two.
  std::vector<int> values;  // row by row
};

class ApplyOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(ApplyOrientation, PlacesEveryPixel) {
  const OrientationCase& c = GetParam();
  const Image out = apply_orientation(numbered(), c.orientation);
  ASSERT_EQ(out.width(), c.width);
  ASSERT_EQ(out.height(), c.height);
  std::vector<int> values;
  for (std::uint32_t y = 0; y < out.height(); ++y) {
    // Channel 0 is enough here, because numbered() writes the same value to all three channels.
    for (std::uint32_t x = 0; x < out.width(); ++x) values.push_back(test::pixel(out, x, y)[0]);
  }
  EXPECT_EQ(values, c.values);
}

// Orientation 6 shows how to read a row: turning clockwise brings the left column 1, 4 to the top
// with the lower pixel first, so the output begins 4, 1. Values 0 and 9 lie outside the EXIF range
// and must leave the image as it was.
INSTANTIATE_TEST_SUITE_P(
    ExifMapping, ApplyOrientation,
    ::testing::Values(OrientationCase{1, 3, 2, {1, 2, 3, 4, 5, 6}},
                      OrientationCase{2, 3, 2, {3, 2, 1, 6, 5, 4}},        // mirror horizontally
                      OrientationCase{3, 3, 2, {6, 5, 4, 3, 2, 1}},        // rotate 180
                      OrientationCase{4, 3, 2, {4, 5, 6, 1, 2, 3}},        // mirror vertically
                      OrientationCase{5, 2, 3, {1, 4, 2, 5, 3, 6}},        // transpose
                      OrientationCase{6, 2, 3, {4, 1, 5, 2, 6, 3}},        // rotate 90 clockwise
                      OrientationCase{7, 2, 3, {6, 3, 5, 2, 4, 1}},        // transverse
                      OrientationCase{8, 2, 3, {3, 6, 2, 5, 1, 4}},        // rotate 270 clockwise
                      OrientationCase{0, 3, 2, {1, 2, 3, 4, 5, 6}},        // unknown values: none
                      OrientationCase{9, 3, 2, {1, 2, 3, 4, 5, 6}}),
    [](const auto& info) { return "orientation_" + std::to_string(info.param.orientation); });

// Every byte differs, so a swapped or dropped channel would show. A clockwise turn of a 2 x 1
// image puts the left pixel on top, which gives 1, 2, 3, 4 at (0, 0).
TEST(ApplyOrientation, KeepsAlpha) {
  Image image(2, 1, 4);
  const std::uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::copy(std::begin(pixels), std::end(pixels), image.data());
  const Image out = apply_orientation(std::move(image), 6);
  ASSERT_EQ(out.channels(), 4);
  EXPECT_EQ(test::pixel(out, 0, 0), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(test::pixel(out, 0, 1), (std::vector<int>{5, 6, 7, 8}));
}

}  // namespace
}  // namespace albora::intake

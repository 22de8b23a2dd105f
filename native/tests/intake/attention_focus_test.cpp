/*
 * Checks that attention_focus finds the subject of a photo and falls back to the centre when there
 * is nothing to find. The pictures are computed, not loaded: a Paint turns a pixel's position into
 * a colour, painted() runs it over an image, and the subject table pairs such pictures with the
 * point they were drawn around. Positions are fractions of width and height, as is the returned
 * focus, so the two compare directly.
 */
#include "intake/attention/attention_focus.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "fixtures.hpp"

namespace albora::intake {
namespace {

using Paint = std::function<void(std::uint8_t* px, double u, double v)>;

// A w × h RGB image painted per pixel from its position in 0..1.
Image painted(std::uint32_t w, std::uint32_t h, const Paint& paint) {
  Image image(w, h, 3);
  for (std::uint32_t y = 0; y < h; ++y) {
    // Half a pixel is added to sample at pixel centres: an image 2 wide gives u = 0.25 and 0.75,
    // which keeps the pattern symmetric.
    for (std::uint32_t x = 0; x < w; ++x) paint(image.row(y) + x * 3, (x + 0.5) / w, (y + 0.5) / h);
  }
  return image;
}

void set(std::uint8_t* px, int r, int g, int b) {
  px[0] = static_cast<std::uint8_t>(r);
  px[1] = static_cast<std::uint8_t>(g);
  px[2] = static_cast<std::uint8_t>(b);
}

// Radius in units of the image's height.
Paint disc(double cx, double cy, double radius, double aspect, int r, int g, int b) {
  return [=](std::uint8_t* px, double u, double v) {
    // Multiplying by the aspect turns a fraction of the width into a fraction of the height and so
    // keeps the disc round: at 600 x 300 a radius of 0.12 is 36 pixels both ways.
    const double dx = (u - cx) * aspect, dy = v - cy;
    if (dx * dx + dy * dy < radius * radius) set(px, r, g, b);
    else set(px, 40, 60, 70);
  };
}

// A face-like pattern: a skin-toned oval with two dark eyes and a mouth.
Paint face(double cx, double cy, double aspect) {
  return [=](std::uint8_t* px, double u, double v) {
    const double dx = (u - cx) * aspect, dy = v - cy;
    set(px, 90, 110, 90);
    // The divisors are the squares of the half-axes 0.12 and 0.16, in image heights: 48 by 64
    // pixels at 800 x 400.
    if ((dx * dx) / 0.0144 + (dy * dy) / 0.0256 >= 1) return;
    set(px, 224, 172, 140);
    auto near = [&](double ex, double ey, double r) { return (dx - ex) * (dx - ex) + (dy - ey) * (dy - ey) < r * r; };
    if (near(-0.04, -0.04, 0.018) || near(0.04, -0.04, 0.018)) set(px, 30, 25, 20);
    if (std::abs(dy - 0.07) < 0.012 && std::abs(dx) < 0.045) set(px, 150, 60, 60);
  };
}

struct SubjectCase {
  const char* name;
  std::uint32_t width, height;
  std::function<Paint(double aspect)> paint;
  double cx, cy;  // where the subject is
};

const SubjectCase kSubjects[] = {
    {"bright_disc_right", 600, 300, [](double a) { return disc(0.8, 0.5, 0.12, a, 250, 250, 240); }, 0.8, 0.5},
    {"red_disc_left_low", 600, 400, [](double a) { return disc(0.2, 0.7, 0.1, a, 220, 30, 30); }, 0.2, 0.7},
    {"disc_top_of_portrait", 300, 600, [](double a) { return disc(0.5, 0.15, 0.1, a, 240, 240, 240); }, 0.5, 0.15},
    {"face_left", 800, 400, [](double a) { return face(0.22, 0.45, a); }, 0.22, 0.45},
    {"face_bottom_right", 500, 500, [](double a) { return face(0.72, 0.7, a); }, 0.72, 0.7},
};

// The focus lands on the subject: within a tenth of the photo of its centre, so that a frame
// cropping half the photo away keeps it whole.
class SubjectFocus : public ::testing::TestWithParam<SubjectCase> {};

TEST_P(SubjectFocus, LandsOnTheSubject) {
  const SubjectCase& c = GetParam();
  const double aspect = static_cast<double>(c.width) / c.height;
  const Focus focus = attention_focus(painted(c.width, c.height, c.paint(aspect)));
  EXPECT_NEAR(focus.x, c.cx, 0.1);
  EXPECT_NEAR(focus.y, c.cy, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Table, SubjectFocus, ::testing::ValuesIn(kSubjects),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AttentionFocus, PlainPhotosStayCentred) {
  for (const Image& image : {test::flat_image(400, 300, 3, 128), test::flat_image(300, 400, 3, 250),
                             test::flat_image(64, 64, 1, 10), test::flat_image(1, 1, 3, 200)}) {
    const Focus focus = attention_focus(image);
    EXPECT_DOUBLE_EQ(focus.x, 0.5);
    EXPECT_DOUBLE_EQ(focus.y, 0.5);
  }
  // An empty image has no pixels to weigh, yet the answer must still be the centre.
  EXPECT_DOUBLE_EQ(attention_focus(Image()).x, 0.5);
}

TEST(AttentionFocus, ReadsRgbaAndGreyscale) {
  Image rgba(400, 200, 4);
  Image grey(400, 200, 1);
  for (std::uint32_t y = 0; y < 200; ++y) {
    for (std::uint32_t x = 0; x < 400; ++x) {
      // The double constants matter: x is unsigned, and x - 80 in integers would wrap for the
      // columns left of 80.
      const bool inside = (x - 80.0) * (x - 80.0) + (y - 100.0) * (y - 100.0) < 30 * 30;
      std::uint8_t* p = rgba.row(y) + x * 4;
      p[0] = p[1] = p[2] = inside ? 255 : 20;
      p[3] = 255;
      grey.row(y)[x] = inside ? 255 : 20;
    }
  }
  // The disc is centred on column 80 of 400, hence 0.2; a focus left at 0.5 would fail.
  EXPECT_NEAR(attention_focus(rgba).x, 0.2, 0.08);
  EXPECT_NEAR(attention_focus(grey).x, 0.2, 0.08);
}

}  // namespace
}  // namespace albora::intake

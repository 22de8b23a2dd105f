// A photo seen through a frame is resampled only where the frame shows it: the part kept must
// draw exactly the pixels the whole photo draws, at every turn, flip, corner and orientation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>

#include "compositor_fixtures.hpp"
#include "fixtures.hpp"
#include "intake/resample/geometry.hpp"
#include "output/compositor/photo_surface.hpp"
#include "output/compositor/spread_canvas.hpp"

namespace albora::output {
namespace {

// A photo with detail everywhere, so a pixel taken from the wrong place shows.
intake::Image busy_photo(std::uint32_t w, std::uint32_t h) {
  return test::photo(w, h, [](std::uint32_t x, std::uint32_t y) {
    return Rgb{static_cast<std::uint8_t>(x * 7 + y * 3), static_cast<std::uint8_t>(x * x + y * 11),
               static_cast<std::uint8_t>((x ^ y) * 5)};
  });
}

// Waves of up to 14 levels a pixel: a pixel taken one place off differs by several levels,
// a sample's weight rounded differently by less than one.
intake::Image wavy_photo(std::uint32_t w, std::uint32_t h) {
  const auto wave = [](double t) { return static_cast<std::uint8_t>(std::lround(127.5 + 127 * std::sin(t))); };
  return test::photo(w, h, [&](std::uint32_t x, std::uint32_t y) {
    return Rgb{wave(x / 9.0), wave(y / 7.0), wave((x + 2.0 * y) / 11.0)};
  });
}

intake::Image crop(const intake::Image& image, intake::PixelWindow w) {
  intake::Image out(w.width, w.height, image.channels());
  for (std::uint32_t y = 0; y < w.height; ++y) {
    std::memcpy(out.row(y), image.row(w.y + y) + std::size_t{w.x} * image.channels(),
                std::size_t{w.width} * image.channels());
  }
  return out;
}

// The largest difference of any channel between two spreads drawn once from a photo's window
// and once from the whole photo.
int largest_difference(const PhotoItem& item, const PhotoSurface& part, const PhotoSurface& whole) {
  SpreadCanvas from_part(200, 120);
  SpreadCanvas from_whole(200, 120);
  from_part.photo(item, part);
  from_whole.photo(item, whole);
  const intake::PixelRows a = from_part.pixels();
  const intake::PixelRows b = from_whole.pixels();
  int largest = 0;
  for (std::uint32_t y = 0; y < a.height; ++y) {
    for (std::size_t i = 0; i < std::size_t{a.width} * 4; ++i) {
      largest = std::max(largest, std::abs(a.data[y * a.stride + i] - b.data[y * b.stride + i]));
    }
  }
  return largest;
}

bool same(const intake::Image& a, const intake::Image& b) {
  return a.width() == b.width() && a.height() == b.height() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

TEST(PhotoWindow, AStoredWindowTurnsIntoTheUprightWindowAtEveryOrientation) {
  const intake::Image stored = busy_photo(13, 7);
  for (std::uint32_t orientation = 1; orientation <= 8; ++orientation) {
    const intake::Image upright = intake::apply_orientation(crop(stored, {0, 0, stored.width(), stored.height()}), orientation);
    for (const intake::PixelWindow w : {intake::PixelWindow{0, 0, upright.width(), upright.height()},
                                        intake::PixelWindow{1, 2, 3, 4}, intake::PixelWindow{0, 1, 2, 1},
                                        intake::PixelWindow{upright.width() - 2, upright.height() - 3, 2, 3}}) {
      const intake::PixelWindow s = stored_window(w, upright.width(), upright.height(), orientation);
      EXPECT_TRUE(same(intake::apply_orientation(crop(stored, s), orientation), crop(upright, w)))
          << "orientation " << orientation << " window " << w.x << "," << w.y << " " << w.width << "x" << w.height;
    }
  }
}

TEST(PhotoWindow, DrawsThePixelsTheWholePhotoDraws) {
  struct Case {
    const char* name;
    Rect clip;
    double radius, cx, cy, rotation, sx, sy;
    bool shows_part;  // false: the turned frame's corners reach every side of the photo
  };
  // The spread is 200 × 120; the photo (3:2) covers its frame.
  const Case cases[] = {
      {"a wide strip", {20, 40, 160, 30}, 0, 100, 55, 0, 1, 1, true},
      {"a narrow column, moved off centre", {60, 10, 24, 100}, 0, 70, 60, 0, 1.4, 1.4, true},
      {"rounded corners", {30, 30, 90, 50}, 12, 75, 55, 0, 1, 1, true},
      {"turned a quarter", {40, 20, 120, 40}, 0, 100, 40, 90, 1, 1, true},
      {"turned at an angle", {50, 30, 100, 60}, 8, 100, 60, 37, 1.2, 1.2, false},
      {"flipped both ways and turned back", {10, 50, 150, 35}, 0, 85, 67, -120, -1, -1, true},
      {"reaching past the spread", {150, 90, 90, 40}, 0, 195, 110, 0, 1, 1, true},
  };
  for (const Case& c : cases) {
    PhotoItem item;
    item.photo_id = "p";
    item.clipped = true;
    item.clip = c.clip;
    item.radius = c.radius;
    item.fit.cx = c.cx;
    item.fit.cy = c.cy;
    item.fit.rotation = c.rotation;
    item.fit.sx = c.sx;
    item.fit.sy = c.sy;
    PhotoItem unclipped = item;
    unclipped.clipped = false;

    const PhotoSurface part = prepare_photo(wavy_photo(240, 160), item);
    const PhotoSurface whole = prepare_photo(wavy_photo(240, 160), unclipped);
    ASSERT_EQ(part.full_width, whole.full_width) << c.name;
    ASSERT_EQ(part.full_height, whole.full_height) << c.name;
    const auto area = [](const PhotoSurface& s) {
      return cairo_image_surface_get_width(s.surface.get()) * cairo_image_surface_get_height(s.surface.get());
    };
    if (c.shows_part) {
      EXPECT_LT(area(part), area(whole)) << c.name << ": the frame shows only part of the photo";
    }

    // Cairo rounds the source's offset to its fixed point, which can move a sample's bilinear
    // weight by a step: at most a level here. A pixel taken from the wrong place, or the
    // frame's edge drawn from padding, differs by several.
    EXPECT_LE(largest_difference(item, part, whole), 1) << c.name;
  }
}

// A JPEG decodes only the rows its frame's window needs: what it draws is what decoding the
// whole photo draws, for the kinds of file that decode differently (chroma halved or not,
// progressive, turned by EXIF) and frames at the top, middle and bottom of the photo.
TEST(PhotoWindow, AJpegDecodedInPartDrawsWhatTheWholeDecodeDraws) {
  struct Kind {
    const char* name;
    intake::test::JpegOptions options;
    std::uint32_t orientation;
  };
  const Kind kinds[] = {
      {"4:2:0", {}, 1},
      {"4:4:4", {.chroma_subsampled = false}, 1},
      {"progressive", {.progressive = true}, 1},
      {"restart markers", {.restart_rows = 2}, 1},
      {"turned a quarter by EXIF", {}, 6},
      {"turned half by EXIF", {}, 3},
      {"transposed by EXIF", {}, 5},
  };
  // Strips across a 200 × 120 spread at three heights of a photo drawn 200 × 133.
  const double centres[] = {100, 60, 10};
  for (const Kind& kind : kinds) {
    intake::test::JpegOptions options = kind.options;
    if (kind.orientation != 1) options.exif = intake::test::exif_block(kind.orientation);
    const auto jpeg = intake::test::make_jpeg(wavy_photo(480, 320), options);
    for (const double cy : centres) {
      for (const std::uint32_t long_side : {200u, 130u, 0u}) {
        PhotoItem item;
        item.photo_id = "p";
        item.clipped = true;
        item.clip = {0, 40, 200, 30};
        item.fit.cx = 100;
        item.fit.cy = cy;
        PhotoItem unclipped = item;
        unclipped.clipped = false;
        PhotoTimes times;
        const PhotoSurface part = prepare_photo(jpeg, item, long_side, times);
        const PhotoSurface whole = prepare_photo(jpeg, unclipped, long_side, times);
        EXPECT_LE(largest_difference(item, part, whole), 1) << kind.name << ", photo centred at " << cy << ", long side " << long_side;
      }
    }
  }
}

}  // namespace
}  // namespace albora::output

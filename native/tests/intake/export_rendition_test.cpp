/*
 * Checks export_rendition, which turns an image file into a JPEG or PNG of a wanted long side. The
 * run helper exports, decodes the result again and folds size, format and decode path into one
 * Sized value for the tests to compare. Further tests look at orientation, chroma sampling and
 * error texts, and at the path variant giving the same bytes as the in-memory one.
 */
#include "intake/export_rendition.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "intake/decoders/image_decoder.hpp"
#include "intake/resample/geometry.hpp"

namespace albora::intake {
namespace {

using test::FileBytes;

struct Sized {
  std::uint32_t width, height;
  bool png;
  int idct_scale;
};

// Measures the decoded output, not what the exporter reports. A failed export is recorded as a
// test failure and gives zeros, so the caller can go on to its next case.
Sized run(const FileBytes& source, std::uint32_t long_side, Image* out = nullptr) {
  RenditionTrace trace;
  auto file = export_rendition(source, long_side, &trace);
  if (!file.ok()) {
    ADD_FAILURE() << file.error();
    return {};
  }
  // A PNG signature has the letter P as its second byte, where a JPEG has 0xD8.
  const bool png = file.value().size() > 4 && file.value()[1] == 'P';
  Image image = decode_image(file.value());
  Sized sized{image.width(), image.height(), png, trace.fast_path ? trace.idct_scale : 0};
  if (out) *out = std::move(image);
  return sized;
}

struct SizeCase {
  const char* name;
  FileBytes source;
  std::uint32_t long_side;
  Sized expected;  // idct_scale 0: the general decoder
};

// The long side a frame needs decides the size; JPEGs are decoded at the smallest IDCT scale
// that covers it; nothing is enlarged; other formats go through the general decoder.
TEST(ExportRendition, SizesFormatsAndDecodeScale) {
  const Image photo = test::gradient_image(2000, 1000);
  // Scales are in eighths. For a 2000 pixel side, 2/8 gives exactly 500, while 600 needs 3/8,
  // which decodes to 750 and is then reduced. No scale reaches 5000, so 8/8 is used and the size
  // stays at 2000.
  const SizeCase cases[] = {
      {"jpeg reduced at 1/4", test::make_jpeg(photo), 500, {500, 250, false, 2}},
      {"jpeg between scales (3/8 covers 600)", test::make_jpeg(photo), 600, {600, 300, false, 3}},
      {"jpeg needing more than it has", test::make_jpeg(photo), 5000, {2000, 1000, false, 8}},
      {"jpeg at its own size", test::make_jpeg(photo), 0, {2000, 1000, false, 0}},
      {"tiff reduced", test::make_tiff(photo), 700, {700, 350, false, 0}},
      {"tiff whole", test::make_tiff(photo), 0, {2000, 1000, false, 0}},
      {"png with alpha stays png", test::make_png(test::random_image(300, 200, 4, 3)), 150, {150, 100, true, 0}},
      {"cmyk jpeg takes the general decoder", test::make_jpeg(test::quadrant_image(400, 200), {.components = 4}), 100,
       {100, 50, false, 0}},
  };
  for (const SizeCase& c : cases) {
    const Sized got = run(c.source, c.long_side);
    EXPECT_EQ(got.width, c.expected.width) << c.name;
    EXPECT_EQ(got.height, c.expected.height) << c.name;
    EXPECT_EQ(got.png, c.expected.png) << c.name;
    // Rows that expect 0 check size and format only.
    if (c.expected.idct_scale) {
      EXPECT_EQ(got.idct_scale, c.expected.idct_scale) << c.name;
    }
  }
}

// The web view draws the file as it is: the EXIF orientation must already be applied.
TEST(ExportRendition, QuarterTurnedJpegComesOutUpright) {
  for (std::uint32_t orientation : {1u, 3u, 6u, 8u}) {
    Image image;
    const Sized got = run(test::make_jpeg(test::quadrant_image(800, 400), {.chroma_subsampled = false,
                                                                            .exif = test::exif_block(orientation)}),
                          200, &image);
    // One pixel for each quadrant is enough: turning this small image gives the colour expected in
    // each corner of the large one.
    const Image expected = apply_orientation(test::quadrant_image(2, 2), orientation);
    EXPECT_EQ(std::max(got.width, got.height), 200u) << orientation;
    EXPECT_EQ(got.width > got.height, orientation < 5) << orientation;  // 5 to 8 swap the sides
    for (std::uint32_t qy = 0; qy < 2; ++qy) {
      for (std::uint32_t qx = 0; qx < 2; ++qx) {
        // Samples the middle of each quadrant, for example x = 50 and 150 at a width of 200, away
        // from the borders where scaling and JPEG blocks mix colours.
        const auto have = test::pixel(image, image.width() * (2 * qx + 1) / 4, image.height() * (2 * qy + 1) / 4);
        const auto want = test::pixel(expected, qx, qy);
        for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(have[ch], want[ch], 16) << orientation << " " << qx << "," << qy;
      }
    }
  }
}

// Print keeps fine coloured detail: full chroma resolution, and quality 100 keeps a flat
// colour to within a step.
TEST(ExportRendition, JpegKeepsFullChromaAndNearExactColour) {
  auto file = export_rendition(test::make_png(test::flat_image(64, 64, 3, 200)), 0);
  ASSERT_TRUE(file.ok()) << file.error();
  const FileBytes& jpeg = file.value();
  // SOF0: FF C0, length, precision, height, width, count, then id + sampling per component.
  std::size_t sof = 2;
  while (sof + 1 < jpeg.size() && !(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC0)) ++sof;
  // Also catches a file without SOF0: the search then ends at size - 1, and adding 17 runs past
  // the end.
  ASSERT_LT(sof + 17, jpeg.size());
  // Components start at offset 10 with three bytes each, so their sampling bytes are at 11, 14 and
  // 17. 0x11 means a factor of one in both directions; halved chroma would show 0x22 for the first
  // component.
  EXPECT_EQ(jpeg[sof + 11], 0x11);
  EXPECT_EQ(jpeg[sof + 14], 0x11);
  EXPECT_EQ(jpeg[sof + 17], 0x11);
  const Image image = decode_image(jpeg);
  EXPECT_NEAR(test::pixel(image, 30, 30)[0], 200, 1);
}

TEST(ExportRendition, ErrorsAreTheReadersAndDecodersText) {
  test::TempDir dir;
  auto missing = export_rendition_for_path(dir / "gone.jpg", 100);
  ASSERT_FALSE(missing.ok());
  // The texts are compared whole, so a change of wording in the reader or the decoder shows up
  // here.
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  auto garbage = export_rendition(FileBytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}, 100);
  ASSERT_FALSE(garbage.ok());
  EXPECT_EQ(garbage.error(), "The image format could not be determined");
}

TEST(ExportRendition, PathAndBytesGiveTheSameFile) {
  test::TempDir dir;
  const FileBytes source = test::make_jpeg(test::gradient_image(640, 480));
  test::write_file(dir / "p.jpg", source);
  auto by_path = export_rendition_for_path(dir / "p.jpg", 320);
  auto by_bytes = export_rendition(source, 320);
  ASSERT_TRUE(by_path.ok() && by_bytes.ok());
  // Equal bytes, not just equal pixels, so both entry points have to use the same decode path and
  // encoder settings.
  EXPECT_EQ(by_path.value(), by_bytes.value());
}

}  // namespace
}  // namespace albora::intake

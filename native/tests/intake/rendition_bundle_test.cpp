/*
 * Builds rendition bundles from encoded photos in memory and takes them apart again to check
 * sizes, formats and errors. Most tests make a source with the fixtures, pass it through build_ok,
 * split the bundle and decode the files inside. A RenditionTrace shows which decoding path was
 * taken, which the bundle itself does not tell. Failure tests call build_rendition_bundle
 * directly, since errors come back in its Result.
 */
#include "intake/rendition_bundle.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "fixtures.hpp"
#include "intake/resample/geometry.hpp"
#include "intake/decoders/image_decoder.hpp"

namespace albora::intake {
namespace {

using test::FileBytes;

// ASSERT macros need a function returning void, so a failed build is recorded with ADD_FAILURE and
// an empty bundle is returned. The calling test carries on after that.
Bundle build_ok(const FileBytes& source, std::uint32_t thumb_max, std::uint32_t display_max,
                RenditionTrace* trace = nullptr) {
  Result<Bundle> result = build_rendition_bundle(source, thumb_max, display_max, trace);
  if (!result.ok()) {
    ADD_FAILURE() << result.error();
    return {};
  }
  return std::move(result.value());
}

// The markers of a JPEG file, up to its first scan: code and payload.
std::vector<std::pair<std::uint8_t, FileBytes>> jpeg_segments(const FileBytes& jpeg) {
  std::vector<std::pair<std::uint8_t, FileBytes>> out;
  // Starts behind the two-byte start-of-image marker, which has no length field.
  std::size_t pos = 2;
  while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
    const std::uint8_t marker = jpeg[pos + 1];
    // The length is big-endian and counts its own two bytes but not the marker. A length of 17
    // therefore means 15 payload bytes, from pos + 4 up to pos + 19, where the next marker stands.
    const std::size_t length = (jpeg[pos + 2] << 8) | jpeg[pos + 3];
    out.emplace_back(marker, FileBytes(jpeg.begin() + pos + 4, jpeg.begin() + pos + 2 + length));
    // Entropy-coded data follows the scan header without a length, so walking by segments has to
    // end here.
    if (marker == 0xDA) break;
    pos += 2 + length;
  }
  return out;
}

// Baseline, three components, none subsampled, no metadata, quantisation for `quality`.
void expect_rendition_jpeg(const FileBytes& jpeg, int quality, const std::string& what) {
  // A failed ASSERT leaves only this helper; the calling test goes on to its next check.
  ASSERT_GE(jpeg.size(), 4u) << what;
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  bool saw_frame = false;
  for (const auto& [marker, payload] : jpeg_segments(jpeg)) {
    // 0xE1 is APP1, which carries EXIF or XMP, and 0xE2 is APP2, which carries ICC profiles.
    EXPECT_TRUE(marker != 0xE1 && marker != 0xE2) << what << ": metadata segment " << int(marker);
    EXPECT_NE(marker, 0xC2) << what << ": progressive";
    if (marker == 0xC0) {
      saw_frame = true;
      // A frame header's payload holds the precision in one byte, height and width in two each,
      // then the component count at index 5. Three bytes per component follow: id, sampling
      // factors, table number. 0x11 means one by one, so a component with that value in all three
      // places has full resolution.
      ASSERT_EQ(payload[5], 3) << what << ": components";
      for (int c = 0; c < 3; ++c) EXPECT_EQ(payload[6 + c * 3 + 1], 0x11) << what << ": sampling of component " << c;
    }
    // A first byte of 0 means 8-bit entries for table 0, the luminance table here.
    if (marker == 0xDB && payload[0] == 0) {
      // First luminance entry: 16 scaled by the IJG rule for qualities of 50 and above.
      const int scale = 200 - 2 * quality;
      // For a quality of 80 the scale is 40 and the entry (640 + 50) / 100 = 6, rounded by the
      // added 50.
      EXPECT_EQ(payload[1], (16 * scale + 50) / 100) << what << ": quantisation";
    }
  }
  EXPECT_TRUE(saw_frame) << what << ": no baseline frame";
}

// The limits apply to the longer side: 640 x 480 becomes 320 x 240 for the display file and 100 x
// 75 for the thumbnail. The header's width and height are those of the display file when there is
// one, and format 0 stands for JPEG.
TEST(Bundle, HeaderAndTwoCompleteFiles) {
  const FileBytes source = test::make_jpeg(test::random_image(640, 480, 3, 1));
  RenditionTrace trace;
  const Bundle bundle = build_ok(source, 100, 320, &trace);
  const auto parts = test::split_bundle(bundle);
  EXPECT_EQ(parts.width, 320u);
  EXPECT_EQ(parts.height, 240u);
  EXPECT_EQ(parts.source_length, source.size());
  EXPECT_EQ(parts.format, 0);
  expect_rendition_jpeg(parts.display, kDisplayJpegQuality, "display");
  expect_rendition_jpeg(parts.thumbnail, kThumbnailJpegQuality, "thumbnail");
  const Image display = decode_image(parts.display);
  const Image thumbnail = decode_image(parts.thumbnail);
  EXPECT_EQ(display.width(), 320u);
  EXPECT_EQ(display.height(), 240u);
  EXPECT_EQ(thumbnail.width(), 100u);
  EXPECT_EQ(thumbnail.height(), 75u);
  EXPECT_TRUE(trace.fast_path);
  EXPECT_EQ(trace.idct_scale, 4);  // ceil(640 * 4 / 8) = 320 covers the request
  auto header = read_bundle_header(bundle);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->thumbnail_length, parts.thumbnail.size());
}

// A display limit of 0 asks for no display file, and the header then gives the thumbnail's size.
TEST(Bundle, ThumbnailOnlyHasNoDisplayAndTheThumbnailsSize) {
  const auto parts = test::split_bundle(build_ok(test::make_jpeg(test::random_image(640, 480, 3, 2)), 100, 0));
  EXPECT_TRUE(parts.display.empty());
  EXPECT_EQ(parts.width, 100u);
  EXPECT_EQ(parts.height, 75u);
}

// Both limits exceed the 300 x 200 source, and nothing is enlarged to reach them. The display file
// is still written, although it is no larger than the thumbnail.
TEST(Bundle, SmallPhotosKeepTheirSizeInBothRenditions) {
  const auto parts = test::split_bundle(build_ok(test::make_png(test::random_image(300, 200, 3, 3)), 400, 1400));
  EXPECT_EQ(parts.width, 300u);
  EXPECT_EQ(parts.height, 200u);
  ASSERT_FALSE(parts.display.empty());
  const Image thumbnail = decode_image(parts.thumbnail);
  const Image display = decode_image(parts.display);
  EXPECT_EQ(thumbnail.width(), 300u);
  EXPECT_EQ(display.width(), 300u);
}

// Scaling 10000 to 400 would leave the other side at 0.04 pixels, so it has to be held at one.
TEST(Bundle, LongThinImageKeepsAOnePixelSide) {
  const auto parts = test::split_bundle(build_ok(test::make_png(test::random_image(10000, 1, 3, 4)), 400, 0));
  EXPECT_EQ(parts.width, 400u);
  EXPECT_EQ(parts.height, 1u);
}

// The presence of an alpha channel decides the format, not its content: here all alpha values are
// 255 and both files are still PNG with four channels.
TEST(Bundle, AlphaGivesPngEvenWhenEveryPixelIsOpaque) {
  const auto parts = test::split_bundle(build_ok(test::make_png(test::flat_image(64, 64, 4, 255)), 32, 48));
  EXPECT_EQ(parts.format, 1);
  for (const FileBytes* file : {&parts.thumbnail, &parts.display}) {
    ASSERT_GE(file->size(), 8u);
    EXPECT_EQ(std::memcmp(file->data(), "\x89PNG\r\n\x1A\n", 8), 0);
    EXPECT_EQ(decode_image(*file).channels(), 4);
  }
}

// The source has one component, but expect_rendition_jpeg asks for three in the result.
TEST(Bundle, GreyscaleJpegGivesRgbJpeg) {
  RenditionTrace trace;
  const auto parts = test::split_bundle(
      build_ok(test::make_jpeg(test::random_image(128, 96, 3, 5), {.components = 1}), 64, 0, &trace));
  EXPECT_TRUE(trace.fast_path);
  EXPECT_EQ(parts.format, 0);
  expect_rendition_jpeg(parts.thumbnail, kThumbnailJpegQuality, "thumbnail");
}

TEST(Bundle, CmykJpegNeverTakesTheFastPath) {
  RenditionTrace trace;
  const auto parts =
      test::split_bundle(build_ok(test::make_jpeg(test::quadrant_image(128, 96), {.components = 4}), 64, 0, &trace));
  EXPECT_FALSE(trace.fast_path);
  EXPECT_EQ(trace.decoded_width, 128u);  // full size: the general decoder does not scale
  const Image thumbnail = decode_image(parts.thumbnail);
  // The thumbnail is 64 x 48, so the red quadrant covers 32 x 24 and (16, 12) is its centre.
  // Inverted or unconverted CMYK would not come out red here.
  EXPECT_NEAR(test::pixel(thumbnail, 16, 12)[0], 255, 12);  // the red quadrant stays red
  EXPECT_NEAR(test::pixel(thumbnail, 16, 12)[1], 0, 12);
}

TEST(Bundle, TwelveBitJpegFailsExactlyAsTheGeneralDecoderDoes) {
  // SOI, an extended-sequential frame header with 12-bit samples, a scan header.
  const FileBytes jpeg = {0xFF, 0xD8, 0xFF, 0xC1, 0, 11, 12, 0, 16, 0, 16, 1, 1, 0x11, 0,
                          0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0xFF, 0xD9};
  RenditionTrace trace;
  const Result<Bundle> result = build_rendition_bundle(jpeg, 400, 0, &trace);
  ASSERT_FALSE(result.ok());
  EXPECT_FALSE(trace.fast_path);
  // Stays empty if decode_image does not throw, and the comparison below then fails, since the
  // bundle's error has to mention the precision.
  std::string general;
  try {
    decode_image(jpeg);
  } catch (const DecodeError& e) {
    general = e.what();
  }
  EXPECT_EQ(result.error(), general);
  EXPECT_NE(result.error().find("precision"), std::string::npos) << result.error();
}

TEST(Bundle, UndeterminableFormatsFail) {
  // An ISO media file of no image brand (a video) is no photo.
  const FileBytes video = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 0, 0,
                           'i', 's', 'o', 'm', 'm', 'p', '4', '1'};
  for (const FileBytes& source : {FileBytes{}, video}) {
    const Result<Bundle> result = build_rendition_bundle(source, 400, 1400);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "The image format could not be determined");
  }
}

// The two letters are enough to recognise a BMP, so the failure comes from its decoder and carries
// that decoder's prefix. Searching backwards from position 0 can only match at the start of the
// text.
TEST(Bundle, DecodeErrorsBecomeTheRequestsError) {
  const Result<Bundle> result = build_rendition_bundle(FileBytes{'B', 'M', 0, 0}, 400, 0);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().rfind("BMP: ", 0), 0u) << result.error();
}

// Both calls build from scratch, so equal bytes mean that nothing such as a time or a random value
// gets into the bundle.
TEST(Bundle, SameBytesGiveTheSameBundle) {
  const FileBytes source = test::make_jpeg(test::random_image(300, 200, 3, 6));
  EXPECT_EQ(build_ok(source, 100, 200), build_ok(source, 100, 200));
}

// A camera photo stored landscape with its orientation in EXIF comes out upright: the
// quadrant colours land where each orientation puts them.
class BundleOrientation : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(BundleOrientation, RenditionsAreUpright) {
  const std::uint32_t orientation = GetParam();
  const FileBytes source = test::make_jpeg(test::quadrant_image(96, 64), {.exif = test::exif_block(orientation)});
  RenditionTrace trace;
  const auto parts = test::split_bundle(build_ok(source, 48, 72, &trace));
  EXPECT_EQ(trace.orientation, orientation);
  // Orientations 5 to 8 exchange the sides: the 96 x 64 source gives a 72 x 48 display file
  // without the exchange and 48 x 72 with it.
  const bool swaps = orientation >= 5;
  EXPECT_EQ(parts.width, swaps ? 48u : 72u);
  EXPECT_EQ(parts.height, swaps ? 72u : 48u);

  // The quadrants at one pixel each, oriented by the (separately tested) mapping.
  const Image expected = apply_orientation(test::quadrant_image(2, 2), orientation);
  for (const FileBytes* file : {&parts.display, &parts.thumbnail}) {
    const Image image = decode_image(*file);
    ASSERT_EQ(image.width() > image.height(), !swaps);
    for (std::uint32_t qy = 0; qy < 2; ++qy) {
      for (std::uint32_t qx = 0; qx < 2; ++qx) {
        // Samples the centre of each quadrant, at one quarter and three quarters of each side. On
        // a width of 72 that is 18 and 54, well away from the borders, where scaling and JPEG
        // coding mix the colours.
        const auto got = test::pixel(image, image.width() * (2 * qx + 1) / 4, image.height() * (2 * qy + 1) / 4);
        const auto want = test::pixel(expected, qx, qy);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 16) << "quadrant " << qx << "," << qy;
      }
    }
  }
}

// The end of Range is exclusive, so this runs orientations 1 to 8.
INSTANTIATE_TEST_SUITE_P(Exif, BundleOrientation, ::testing::Range(1u, 9u));

}  // namespace
}  // namespace albora::intake

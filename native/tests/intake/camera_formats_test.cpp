// Phone (HEIC, AVIF) and camera RAW photos through the whole engine: each imports, shows
// upright and exports at the size asked for; a cut-off file fails with a clear text.
#include <gtest/gtest.h>

#include <functional>

#include "camera_fixtures.hpp"
#include "fixtures.hpp"
#include "intake/colour/standard_profiles.hpp"
#include "intake/decoders/heif_decoder.hpp"
#include "intake/decoders/image_decoder.hpp"
#include "intake/decoders/image_format.hpp"
#include "intake/decoders/jpeg_decoder.hpp"
#include "intake/decoders/raw_decoder.hpp"
#include "intake/cache/rendition_cache.hpp"
#include "intake/export_rendition.hpp"
#include "intake/rendition_bundle.hpp"
#include "intake/resample/geometry.hpp"

namespace albora::intake {
namespace {

using test::FileBytes;

// The four quadrant colours sit where `orientation` puts them (lossy codecs: a wide margin).
void expect_quadrants(const Image& got, std::uint32_t orientation, const std::string& what) {
  // Turning a 2 x 2 picture gives the expected layout with one pixel per quadrant, so no table of
  // turned colours is needed.
  const Image expected = apply_orientation(test::quadrant_image(2, 2), orientation);
  for (std::uint32_t qy = 0; qy < 2; ++qy) {
    for (std::uint32_t qx = 0; qx < 2; ++qx) {
      // Samples the middle of each quadrant, at a quarter and three quarters: columns 20 and 60 of
      // an image 80 wide. That stays clear of the borders, where lossy coding and scaling mix the
      // colours.
      const auto have = test::pixel(got, got.width() * (1 + 2 * qx) / 4, got.height() * (1 + 2 * qy) / 4);
      const auto want = test::pixel(expected, qx, qy);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(have[c], want[c], 60) << what << ": quadrant " << qx << "," << qy;
    }
  }
}

// One kind of file: the format it must be detected as and how to make it from a picture. The tests
// below run the same checks over the whole list, so a new format needs only a new row there.
struct FormatCase {
  std::string name;
  ImageFormat format;
  std::function<FileBytes(const Image&)> make;
};

std::vector<FormatCase> format_cases() {
  return {
      {"HEIC", ImageFormat::Heif, [](const Image& i) { return test::make_heif(i); }},
      {"AVIF", ImageFormat::Avif, [](const Image& i) { return test::make_heif(i, {.avif = true}); }},
      {"DNG with a preview", ImageFormat::Raw, [](const Image& i) { return test::make_dng(i); }},
      {"DNG without a preview", ImageFormat::Raw, [](const Image& i) { return test::make_dng(i, {.preview = false}); }},
  };
}

TEST(CameraFormats, EachImportsUprightAndExportsAtTheAskedSize) {
  const Image picture = test::quadrant_image(160, 120);
  for (const FormatCase& c : format_cases()) {
    SCOPED_TRACE(c.name);
    const FileBytes file = c.make(picture);
    EXPECT_EQ(detect_image_format(file), c.format);
    // Passes no more than the bytes a signature check may rely on; the min keeps first() within a
    // file shorter than that.
    EXPECT_TRUE(has_photo_signature(std::span(file).first(std::min(file.size(), kPhotoSignatureBytes))));

    // The sizes are long sides: 160 x 120 shown at 80 gives 80 x 60, and the export at 100 below
    // gives 100 x 75.
    const Result<Bundle> bundle = build_rendition_bundle(file, 40, 80);
    ASSERT_TRUE(bundle.ok()) << bundle.error();
    const test::BundleParts parts = test::split_bundle(bundle.value());
    EXPECT_EQ(parts.width, 80u);
    EXPECT_EQ(parts.height, 60u);
    expect_quadrants(decode_jpeg(parts.display), 1, c.name + " display");
    expect_quadrants(decode_jpeg(parts.thumbnail), 1, c.name + " thumbnail");

    const auto exported = export_rendition(file, 100);
    ASSERT_TRUE(exported.ok()) << exported.error();
    const Image exported_image = decode_jpeg(exported.value());
    EXPECT_EQ(exported_image.width(), 100u);
    EXPECT_EQ(exported_image.height(), 75u);
    expect_quadrants(exported_image, 1, c.name + " export");

    const Image full = decode_image(file);
    EXPECT_EQ(full.width(), 160u);
    EXPECT_EQ(full.height(), 120u);
  }
}

TEST(CameraFormats, CutOffFilesFailWithTheFormatsName) {
  const Image picture = test::random_image(96, 64, 3, 7);
  for (const FormatCase& c : format_cases()) {
    for (const double fraction : {0.1, 0.6}) {
      SCOPED_TRACE(c.name + " cut at " + std::to_string(fraction));
      // In a DNG the preview lies behind the mosaic, so either cut also takes at least the end of
      // the preview and leaves no complete one to fall back on.
      const FileBytes file = test::truncated(c.make(picture), fraction);
      const Result<Bundle> bundle = build_rendition_bundle(file, 40, 80);
      ASSERT_FALSE(bundle.ok());
      // rfind with start 0 can match only at the very beginning, so this asks whether the error
      // starts with the format's name and a colon.
      EXPECT_EQ(bundle.error().rfind(std::string(image_format_name(c.format)) + ": ", 0), 0u) << bundle.error();
      const auto exported = export_rendition(file, 100);
      ASSERT_FALSE(exported.ok());
      EXPECT_FALSE(exported.error().empty());
    }
  }
}

// Rotation and mirroring as the HEIF properties say, an EXIF orientation only without them.
struct HeifTurn {
  std::string name;
  std::string property;  // "" for none
  std::uint8_t value;
  std::uint32_t exif;          // 0: no Exif block
  std::uint32_t orientation;   // the EXIF orientation that shows the same result
};

// The irot values count quarter turns anticlockwise, so 3 of them equal one clockwise turn, EXIF
// orientation 6. The last row is the one that catches double turning: applying both the property
// and the EXIF value would leave the picture upside down, as orientation 3.
TEST(CameraFormats, HeifTransformationsAndExifOrientationApplyOnce) {
  const std::vector<HeifTurn> turns = {
      {"quarter turn clockwise (irot 3)", "irot", 3, 0, 6},
      {"quarter turn anticlockwise (irot 1)", "irot", 1, 0, 8},
      {"half turn (irot 2)", "irot", 2, 0, 3},
      // As amended, and as phones write it: axis 0 turns the picture top to bottom.
      {"mirrored top to bottom (imir 0)", "imir", 0, 0, 4},
      {"mirrored left to right (imir 1)", "imir", 1, 0, 2},
      {"EXIF orientation alone", "", 0, 6, 6},
      {"irot and the same turn in EXIF", "irot", 3, 6, 6},
  };
  const Image picture = test::quadrant_image(128, 96);
  for (const HeifTurn& turn : turns) {
    SCOPED_TRACE(turn.name);
    FileBytes file = test::make_heif(picture, {.exif_orientation = turn.exif});
    // An empty property name leaves the file with its EXIF block alone.
    if (!turn.property.empty()) file = test::heif_with_property(file, turn.property, turn.value);
    // EXIF orientations 5 to 8 swap the sides: 128 x 96 fitted into 64 becomes 48 x 64 instead of
    // 64 x 48.
    const bool quarter = turn.orientation >= 5;
    const Result<Bundle> bundle = build_rendition_bundle(file, 32, 64);
    ASSERT_TRUE(bundle.ok()) << bundle.error();
    const test::BundleParts parts = test::split_bundle(bundle.value());
    EXPECT_EQ(parts.width, quarter ? 48u : 64u);
    EXPECT_EQ(parts.height, quarter ? 64u : 48u);
    expect_quadrants(decode_jpeg(parts.display), turn.orientation, turn.name);

    // A size of 0 keeps the full resolution, so the exported width is 128, or 96 after a quarter
    // turn.
    const auto exported = export_rendition(file, 0);
    ASSERT_TRUE(exported.ok()) << exported.error();
    const Image exported_image = decode_jpeg(exported.value());
    EXPECT_EQ(exported_image.width(), quarter ? 96u : 128u);
    expect_quadrants(exported_image, turn.orientation, turn.name + " export");
  }
}

// The preview's pixels are stored unturned, as the raw data are, and the orientation is a tag in
// the first directory. Skipping the turn or applying it twice would both give 64 x 48, so the
// expected 48 x 64 rules out either mistake; the quadrants then confirm the direction.
TEST(CameraFormats, RawFilesShowTheirCamerasOrientationOnce) {
  const Image picture = test::quadrant_image(128, 96);
  for (const bool preview : {true, false}) {
    SCOPED_TRACE(preview ? "from the preview" : "developed");
    const FileBytes file = test::make_dng(picture, {.orientation = 6, .preview = preview});
    RenditionTrace trace;
    const Result<Bundle> bundle = build_rendition_bundle(file, 32, 64, &trace);
    ASSERT_TRUE(bundle.ok()) << bundle.error();
    // The bundle must come from the preview exactly when the file has one, so both reading paths
    // are known to have run.
    EXPECT_EQ(trace.from_embedded_preview, preview);
    const test::BundleParts parts = test::split_bundle(bundle.value());
    EXPECT_EQ(parts.width, 48u);
    EXPECT_EQ(parts.height, 64u);
    expect_quadrants(decode_jpeg(parts.display), 6, "display");

    RenditionTrace export_trace;
    const auto exported = export_rendition(file, 64, &export_trace);
    ASSERT_TRUE(exported.ok()) << exported.error();
    EXPECT_FALSE(export_trace.from_embedded_preview);  // exports develop the raw data
    const Image exported_image = decode_jpeg(exported.value());
    EXPECT_EQ(exported_image.width(), 48u);
    EXPECT_EQ(exported_image.height(), 64u);
    expect_quadrants(exported_image, 6, "export");
  }
}

// A RAW file requested by path is read only as far as its preview needs; the renditions are
// those its whole bytes give, and anything the preview cannot serve still comes out right.
TEST(CameraFormats, RawFilesByPathGiveTheRenditionsOfTheirBytes) {
  const Image picture = test::quadrant_image(128, 96);
  struct Case {
    std::string name;
    FileBytes file;
  };
  // The last two rows hold damaged files. The mosaic alone takes 128 x 96 x 2 = 24576 bytes, so
  // keeping one percent ends among the directories, before any picture data.
  const Case cases[] = {
      {"preview", test::make_dng(picture)},
      {"preview, turned", test::make_dng(picture, {.orientation = 6})},
      {"no preview", test::make_dng(picture, {.preview = false})},
      {"cut in the raw data", test::truncated(test::make_dng(picture), 0.6)},
      {"cut in the header", test::truncated(test::make_dng(picture), 0.01)},
  };
  const test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / "photo.dng";
    // The cases overwrite one path and share one cache directory, so renditions left over from an
    // earlier case would show up as a mismatch here.
    test::write_file(path, c.file);
    RenditionTrace from_bytes, from_path;
    const Result<Bundle> expected = build_rendition_bundle(c.file, 32, 64, &from_bytes);
    const Result<Bundle> got = renditions_for_path(path, 32, 64, dir / "cache", &from_path);
    // Success or failure must agree first; the message then prints the error of whichever side
    // failed.
    ASSERT_EQ(got.ok(), expected.ok()) << (got.ok() ? expected.error() : got.error());
    if (!expected.ok()) {
      // A damaged file has to report the same text by either route, and there is no value to
      // compare after that.
      EXPECT_EQ(got.error(), expected.error());
      continue;
    }
    // The bundles are compared byte for byte, so reading only part of the file may not change even
    // the encoding. The traces then show that both routes decoded the same source.
    EXPECT_EQ(got.value(), expected.value());
    EXPECT_EQ(from_path.from_embedded_preview, from_bytes.from_embedded_preview);
    EXPECT_EQ(from_path.decoded_width, from_bytes.decoded_width);
  }
}

// The stored thumbnail of 64 covers the 48 asked for. Asking for 128 as well exceeds it, so the
// full picture, 256 wide, has to be read.
TEST(CameraFormats, HeifThumbnailServesSmallRenditionsOnly) {
  // The trace's decoded size shows which picture was read.
  const FileBytes file = test::make_heif(test::quadrant_image(256, 192), {.thumbnail = 64});
  RenditionTrace small, large;
  ASSERT_TRUE(build_rendition_bundle(file, 48, 0, &small).ok());
  EXPECT_EQ(small.decoded_width, 64u);
  ASSERT_TRUE(build_rendition_bundle(file, 48, 128, &large).ok());
  EXPECT_EQ(large.decoded_width, 256u);
  RenditionTrace exported;
  ASSERT_TRUE(export_rendition(file, 48, &exported).ok());
  EXPECT_EQ(exported.decoded_width, 256u);  // print never reads the thumbnail
}

TEST(CameraFormats, HeifColourProfileIsHandedOutAsStored) {
  FileBytes profile(444);  // libheif stores the bytes without reading them
  // The cast wraps at 256 (index 37 gives 259, stored as 3), which fills the block with varied
  // bytes, so a shortened or shifted copy would not compare equal.
  for (std::size_t i = 0; i < profile.size(); ++i) profile[i] = static_cast<std::uint8_t>(i * 7);
  EXPECT_EQ(heif_icc_profile(test::make_heif(test::quadrant_image(32, 32), {.icc = profile})), profile);
  EXPECT_TRUE(heif_icc_profile(test::make_heif(test::quadrant_image(32, 32))).empty());
  // A cut-off file yields an empty profile, the same answer as a file without one, instead of an
  // exception.
  EXPECT_TRUE(heif_icc_profile(test::truncated(test::make_heif(test::quadrant_image(32, 32)), 0.2)).empty());
}

// A phone photo's profile reaches colour management like any other format's: an Adobe RGB HEIC is
// converted to sRGB for its renditions, an untagged one is left alone.
TEST(CameraFormats, HeifProfileDrivesTheSrgbConversion) {
  // Copied into a FileBytes because that is what the icc option holds.
  const auto span = adobe_rgb_profile_bytes();
  const FileBytes adobe(span.begin(), span.end());
  RenditionTrace tagged, untagged;
  ASSERT_TRUE(build_rendition_bundle(test::make_heif(test::quadrant_image(64, 64), {.icc = adobe}), 32, 0, &tagged).ok());
  EXPECT_EQ(tagged.source_colour, EmbeddedColour::Profile);
  EXPECT_EQ(tagged.colour, ColourOutcome::Converted);
  ASSERT_TRUE(build_rendition_bundle(test::make_heif(test::quadrant_image(64, 64)), 32, 0, &untagged).ok());
  EXPECT_EQ(untagged.source_colour, EmbeddedColour::Untagged);
  EXPECT_EQ(untagged.colour, ColourOutcome::AlreadySrgb);
}

TEST(CameraFormats, OversizedStoredDimensionsAreRefusedBeforeDecoding) {
  // Only the stated size changes; the coded picture is still 64 x 48. The message below can
  // therefore name 100000 x 100000 only if the size was taken from the file's metadata.
  const FileBytes file = test::heif_with_stored_size(test::make_heif(test::quadrant_image(64, 48)), 100000, 100000);
  const Result<Bundle> bundle = build_rendition_bundle(file, 400, 0);
  ASSERT_FALSE(bundle.ok());
  EXPECT_NE(bundle.error().find("The image is too large: 100000 x 100000"), std::string::npos) << bundle.error();
}

// TIFF-based camera files are told from plain TIFFs by their first directory.
TEST(CameraFormats, SignaturesTellCameraFilesFromOtherPhotos) {
  const auto format_of = [](std::string head) {
    // Pads the sample with zeros to 32 bytes, so the short headers below are judged by their
    // leading bytes and not by their length.
    head.resize(32, '\0');
    return detect_image_format(std::span(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()));
  };
  // The explicit length is needed because the text contains zero bytes, at which a plain literal
  // would end. The literal is split after \x18 because the f of ftyp is a hex digit and would be
  // read as part of the escape.
  EXPECT_EQ(format_of(std::string("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24)), ImageFormat::Heif);
  // The main brand mif1 is shared by both formats, so the compatible brands after it decide: avif
  // makes it AVIF, and mif1 alone, in the next case, counts as HEIF.
  EXPECT_EQ(format_of(std::string("\0\0\0\x18" "ftypmif1\0\0\0\0mif1avif", 24)), ImageFormat::Avif);
  EXPECT_EQ(format_of(std::string("\0\0\0\x14" "ftypmif1\0\0\0\0mif1", 20)), ImageFormat::Heif);
  EXPECT_EQ(format_of(std::string("\0\0\0\x18" "ftypcrx \0\0\0\x01" "crx isom", 24)), ImageFormat::Raw);
  // The same box layout with video brands must not pass as a photo.
  EXPECT_EQ(format_of(std::string("\0\0\0\x18" "ftypisom\0\0\0\0isommp41", 24)), ImageFormat::Unknown);
  // This begins like any little-endian TIFF; the CR marker at offset 8 is what makes it a camera
  // file.
  EXPECT_EQ(format_of(std::string("II*\0\x10\0\0\0CR\x02\0", 12)), ImageFormat::Raw);
  EXPECT_EQ(format_of("FUJIFILMCCD-RAW 0201"), ImageFormat::Raw);
  EXPECT_EQ(format_of(std::string("IIRO\x08\0\0\0", 8)), ImageFormat::Raw);
  EXPECT_EQ(format_of(std::string("IIU\0\x08\0\0\0", 8)), ImageFormat::Raw);
  EXPECT_EQ(detect_image_format(test::make_tiff(test::quadrant_image(8, 8))), ImageFormat::Tiff);
  EXPECT_EQ(detect_image_format(test::make_dng(test::quadrant_image(8, 8))), ImageFormat::Raw);
}

}  // namespace
}  // namespace albora::intake

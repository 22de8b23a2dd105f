// Thumbnails and export sources of photos in several colour spaces agree with libvips's own
// icc_transform to sRGB (perceptual, black-point compensation) within ΔE00 2 on saturated
// patches; sRGB and untagged photos come out exactly as before.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include <lcms2.h>

#include "colour_fixtures.hpp"
#include "intake/decoders/image_decoder.hpp"
#include "intake/export_rendition.hpp"
#include "intake/rendition_bundle.hpp"

namespace albora::intake {
namespace {

using test::FileBytes;

// Each quadrant is 64 pixels wide in the source and 32 in the thumbnail, which leaves a wide flat
// area around each sampled centre.
constexpr std::uint32_t kSide = 128, kThumb = 64;
constexpr std::uint8_t kPatches[4][3] = {{220, 40, 30}, {40, 200, 60}, {30, 50, 210}, {240, 200, 20}};
const std::string kProfiles = "/usr/share/color/icc/";

// Four flat quadrants of saturated colour.
Image patch_image() {
  Image image(kSide, kSide, 3);
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 0; x < kSide; ++x) {
      // The two comparisons form a row-major index: x = 100, y = 10 gives 0 * 2 + 1 = 1, the top
      // right patch. patch_colours returns its samples in the same order.
      std::memcpy(image.row(y) + x * 3, kPatches[(y >= kSide / 2) * 2 + (x >= kSide / 2)], 3);
    }
  }
  return image;
}

// The centre of each quadrant.
std::vector<std::array<double, 3>> patch_colours(const Image& image) {
  std::vector<std::array<double, 3>> out;
  for (int q = 0; q < 4; ++q) {
    // Positions scale with the image, so a thumbnail can be compared with a full-size reference.
    // For q = 3 in a 64-pixel image, x is 16 + 1 * 64 / 2 = 48. Sampling at the centres keeps
    // clear of the edges, where resizing and JPEG compression mix neighbouring patches.
    const std::uint32_t x = image.width() / 4 + (q % 2) * image.width() / 2;
    const std::uint32_t y = image.height() / 4 + (q / 2) * image.height() / 2;
    const std::uint8_t* p = image.row(y) + x * image.channels();
    out.push_back({double(p[0]), double(p[1]), double(p[2])});
  }
  return out;
}

// Takes two sRGB colours in 0 to 255 and returns their CIEDE2000 distance. Both go through one
// lcms2 transform to Lab, created and released on each call, which is affordable for a few patches
// per image.
double delta_e00(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM to_lab = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  // lcms2 expects floating-point RGB in the range 0 to 1, hence the division by 255.
  const double in[2][3] = {{a[0] / 255, a[1] / 255, a[2] / 255}, {b[0] / 255, b[1] / 255, b[2] / 255}};
  cmsCIELab out[2];
  cmsDoTransform(to_lab, in, out, 2);
  cmsDeleteTransform(to_lab);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
  return cmsCIE2000DeltaE(&out[0], &out[1], 1, 1, 1);
}

// libvips's answer: the embedded profile when `input_profile` is empty, else that profile.
Image vips_reference(const test::TempDir& dir, const std::string& name, const FileBytes& file,
                     const std::string& input_profile) {
  // The output is a PNG, so the reference suffers no second lossy compression. Its size is that of
  // the source photo, not of the thumbnail.
  const std::string in = dir / name, out = dir / (name + ".png");
  test::write_file(in, file);
  std::string command = "vips icc_transform '" + in + "' '" + out + "' srgb --intent perceptual --black-point-compensation";
  command += input_profile.empty() ? " --embedded" : " --input-profile '" + input_profile + "'";
  command += " 2>/dev/null";
  // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void. The
  // command is printed on failure, since its own error output is discarded above.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return decode_image(test::read_file(out));
}

struct Case {
  const char* name;
  const char* extension;
  FileBytes file;
  std::string reference_profile;  // empty: libvips reads the embedded one
  ColourOutcome outcome;
};

TEST(ColourRenditions, ThumbnailsAndExportSourcesAgreeWithLibvips) {
  const Image image = patch_image();
  test::JpegOptions options;
  // High quality and full-resolution chroma keep the decoded patches close to their source values,
  // so the comparison measures colour conversion and not JPEG loss.
  options.quality = 98;
  options.chroma_subsampled = false;
  const FileBytes jpeg = test::make_jpeg(image, options);
  const FileBytes adobe = test::installed_profile("compatibleWithAdobeRGB1998.icc");
  const FileBytes srgb = test::installed_profile("sRGB.icc");
  const FileBytes p3 = test::display_p3_profile();
  // The 128-byte header survives and the rest is cut after 172 bytes, so the photo does carry a
  // profile, but an unusable one.
  const FileBytes broken(adobe.begin(), adobe.begin() + 300);
  test::JpegOptions exif_only = options;
  exif_only.exif = test::exif_colour_block(0xFFFF, "R03");

  // An empty reference profile makes libvips read the embedded one. The EXIF-only and broken cases
  // have no embedded profile to rely on, so they name the installed profile that our conversion is
  // expected to match.
  const Case cases[] = {
      {"sRGB tagged", "jpg", test::with_jpeg_profile(jpeg, srgb), "", ColourOutcome::AlreadySrgb},
      {"untagged", "jpg", jpeg, "", ColourOutcome::AlreadySrgb},
      {"Adobe RGB embedded", "jpg", test::with_jpeg_profile(jpeg, adobe, 1000), "", ColourOutcome::Converted},
      {"Display P3 embedded", "jpg", test::with_jpeg_profile(jpeg, p3), "", ColourOutcome::Converted},
      {"Adobe RGB by EXIF only", "jpg", test::make_jpeg(image, exif_only), kProfiles + "compatibleWithAdobeRGB1998.icc",
       ColourOutcome::Converted},
      // Unusable: taken as sRGB, as libvips does with an sRGB input profile.
      {"broken profile", "jpg", test::with_jpeg_profile(jpeg, broken), kProfiles + "sRGB.icc",
       ColourOutcome::FellBackToSrgb},
      {"Display P3 in PNG", "png", test::with_png_chunk(test::make_png(image), "iCCP", test::iccp_payload(p3)), "",
       ColourOutcome::Converted},
      {"Adobe RGB in TIFF", "tif", test::make_tiff_with_profile(image, adobe), "", ColourOutcome::Converted},
      {"Display P3 in WebP", "webp", test::make_webp_with_profile(image, p3), "", ColourOutcome::Converted},
  };

  test::TempDir dir;
  // Made once as the baseline for the JPEG cases that must not be converted; they reuse the same
  // compressed image data and differ only in the added profile segments.
  const auto untagged_bundle = build_rendition_bundle(jpeg, kThumb, 0);
  ASSERT_TRUE(untagged_bundle.ok());
  const Image untagged_thumbnail = decode_image(test::split_bundle(untagged_bundle.value()).thumbnail);

  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The running index gives every case its own files, such as photo0.jpg and photo0.jpg.png, so
    // no case can pick up another's output.
    const auto reference = patch_colours(
        vips_reference(dir, "photo" + std::to_string(index++) + "." + c.extension, c.file, c.reference_profile));

    RenditionTrace trace;
    const auto bundle = build_rendition_bundle(c.file, kThumb, 0, &trace);
    ASSERT_TRUE(bundle.ok()) << bundle.error();
    EXPECT_EQ(trace.colour, c.outcome);
    const Image thumbnail = decode_image(test::split_bundle(bundle.value()).thumbnail);
    // A separate trace, so the outcome reported for the export cannot be left over from the
    // thumbnail.
    RenditionTrace export_trace;
    const auto exported = export_rendition(c.file, kThumb, &export_trace);
    ASSERT_TRUE(exported.ok()) << exported.error();
    EXPECT_EQ(export_trace.colour, c.outcome);
    const Image export_source = decode_image(exported.value());

    const auto thumbnail_colours = patch_colours(thumbnail);
    const auto export_colours = patch_colours(export_source);
    // Both renditions are measured against libvips and not against each other, so an error they
    // share still shows.
    for (int q = 0; q < 4; ++q) {
      SCOPED_TRACE("patch " + std::to_string(q));
      EXPECT_LE(delta_e00(thumbnail_colours[q], reference[q]), 2.0);
      EXPECT_LE(delta_e00(export_colours[q], reference[q]), 2.0);
    }
    // Limited to JPEG cases because the baseline was decoded from that same JPEG; here these are
    // the sRGB-tagged, untagged and broken-profile photos.
    if (c.outcome != ColourOutcome::Converted && std::string(c.extension) == "jpg") {
      // Not converted: the same pixels as the untagged photo's thumbnail, to the level.
      ASSERT_EQ(thumbnail.size_bytes(), untagged_thumbnail.size_bytes());
      for (std::size_t i = 0; i < thumbnail.size_bytes(); ++i) {
        ASSERT_LE(std::abs(thumbnail.data()[i] - untagged_thumbnail.data()[i]), 1) << "byte " << i;
      }
    }
  }
}

TEST(ColourRenditions, DisplayRenditionAndItsThumbnailAreBothConverted) {
  const FileBytes file = test::with_jpeg_profile(test::make_jpeg(patch_image(), {.quality = 98}), test::display_p3_profile());
  RenditionTrace trace;
  // The photo is 128 pixels wide, so the display rendition is asked for at source size and the
  // thumbnail at a quarter of it.
  const auto bundle = build_rendition_bundle(file, 32, kSide, &trace);
  ASSERT_TRUE(bundle.ok());
  EXPECT_EQ(trace.colour, ColourOutcome::Converted);
  const test::BundleParts parts = test::split_bundle(bundle.value());
  const auto display = patch_colours(decode_image(parts.display));
  const auto thumbnail = patch_colours(decode_image(parts.thumbnail));
  // If just one of the two were converted, or one were converted twice, they would drift apart.
  // Both staying unconverted would still pass here, which is why the red patch is then compared
  // with its raw source value.
  for (int q = 0; q < 4; ++q) EXPECT_LE(delta_e00(display[q], thumbnail[q]), 1.5);
  // P3 red shown in sRGB is pushed to the edge of the gamut, well away from the raw values.
  EXPECT_GT(delta_e00(display[0], {220, 40, 30}), 3.0);
}

}  // namespace
}  // namespace albora::intake

// What each container says about its colour: the profile bytes exactly as embedded, the sRGB
// statements, the EXIF-only Adobe RGB mark, and broken or oversized profiles reported as such.
#include <gtest/gtest.h>

#include "colour_fixtures.hpp"
#include "intake/colour/embedded_profile.hpp"

namespace albora::intake {
namespace {

using test::FileBytes;

// A profile-shaped run of bytes: the reader does not judge its content.
FileBytes fake_profile(std::size_t size) {
  // Without the second term the bytes would repeat every 256. With it, byte 0 is 0 and byte 256 is
  // 1, so data joined in the wrong order or at the wrong offset shows up in the comparison.
  FileBytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
  return bytes;
}

struct Case {
  const char* name;
  FileBytes file;
  EmbeddedColour kind;
  FileBytes profile;  // expected bytes when kind is Profile
};

TEST(SourceColour, EveryContainerGivesItsStatement) {
  const Image image = test::quadrant_image(16, 16);
  const FileBytes jpeg = test::make_jpeg(image);
  const FileBytes png = test::make_png(image);
  const FileBytes small = fake_profile(3000);
  const FileBytes large = fake_profile(200000);  // four APP2 segments
  const FileBytes adobe_exif = test::exif_colour_block(0xFFFF, "R03");
  const std::uint8_t srgb_intent[1] = {0};
  const std::uint8_t gamma[4] = {0, 0, 0xB1, 0x8F};
  // All zeros, yet the case that uses them expects Srgb, so that result rests on gAMA and cHRM
  // both being present and not on these coordinates.
  const std::uint8_t chromaticities[32] = {};

  // These blocks separate the two conditions for the EXIF Adobe RGB mark: ColorSpace 0xFFFF and
  // index "R03". Only both together, in either byte order, give AdobeRgbByExif; 0xFFFF with "R98",
  // or 1 with "R03", leaves the photo Untagged.
  test::JpegOptions with_adobe_exif;
  with_adobe_exif.exif = adobe_exif;
  test::JpegOptions with_r98_exif;
  with_r98_exif.exif = test::exif_colour_block(0xFFFF, "R98");
  test::JpegOptions with_srgb_exif;
  with_srgb_exif.exif = test::exif_colour_block(1, "R03");
  test::JpegOptions with_big_endian_exif;
  with_big_endian_exif.exif = test::exif_colour_block(0xFFFF, "R03", true);

  FileBytes corrupt_iccp = test::iccp_payload(small);
  // Flips a byte in the middle of the compressed data, then cuts the last six, which takes the
  // four-byte zlib checksum with them. with_png_chunk computes the chunk's CRC afterwards, so the
  // CRC is valid and the damage shows only on inflating.
  corrupt_iccp[corrupt_iccp.size() / 2] ^= 0xFF;
  corrupt_iccp.resize(corrupt_iccp.size() - 6);

  std::vector<Case> cases;
  cases.push_back({"untagged JPEG", jpeg, EmbeddedColour::Untagged, {}});
  cases.push_back({"JPEG, one segment", test::with_jpeg_profile(jpeg, small), EmbeddedColour::Profile, small});
  cases.push_back({"JPEG, four segments", test::with_jpeg_profile(jpeg, large), EmbeddedColour::Profile, large});
  // The file begins with segment 3, which holds the profile from byte 131038 on, so the reader has
  // to join segments by sequence number and not in file order.
  cases.push_back({"JPEG, segments out of order", test::with_jpeg_profile(jpeg, large, 65519, {3, 1, 4, 2}),
                   EmbeddedColour::Profile, large});
  // The count is left at its true value, so three segments arrive that each announce four.
  cases.push_back({"JPEG, a segment missing", test::with_jpeg_profile(jpeg, large, 65519, {1, 2, 4}),
                   EmbeddedColour::Malformed, {}});
  // Four segments arrive and each declares a count of 4, so counting them is not enough: the
  // reader must notice that number 2 came twice and number 4 never.
  cases.push_back({"JPEG, a segment twice", test::with_jpeg_profile(jpeg, large, 65519, {1, 2, 2, 3}, 4),
                   EmbeddedColour::Malformed, {}});
  cases.push_back({"JPEG, counts disagree", test::with_jpeg_profile(jpeg, small, 65519, {1}, 2),
                   EmbeddedColour::Malformed, {}});
  // The segments are numbered and counted correctly, so the total size is the only reason to
  // refuse this profile.
  cases.push_back({"JPEG, over 4 MB", test::with_jpeg_profile(jpeg, fake_profile(kMaxProfileBytes + 1)),
                   EmbeddedColour::Malformed, {}});
  cases.push_back({"JPEG, Adobe RGB by EXIF", test::make_jpeg(image, with_adobe_exif), EmbeddedColour::AdobeRgbByExif, {}});
  cases.push_back({"JPEG, big-endian EXIF", test::make_jpeg(image, with_big_endian_exif), EmbeddedColour::AdobeRgbByExif, {}});
  cases.push_back({"JPEG, uncalibrated R98", test::make_jpeg(image, with_r98_exif), EmbeddedColour::Untagged, {}});
  cases.push_back({"JPEG, EXIF sRGB", test::make_jpeg(image, with_srgb_exif), EmbeddedColour::Untagged, {}});
  // Both statements are present and disagree; the embedded profile has to win over the EXIF mark.
  cases.push_back({"JPEG, profile wins over EXIF",
                   test::with_jpeg_profile(test::make_jpeg(image, with_adobe_exif), small), EmbeddedColour::Profile,
                   small});
  cases.push_back({"untagged PNG", png, EmbeddedColour::Untagged, {}});
  cases.push_back({"PNG iCCP", test::with_png_chunk(png, "iCCP", test::iccp_payload(small)), EmbeddedColour::Profile,
                   small});
  cases.push_back({"PNG iCCP, corrupt stream", test::with_png_chunk(png, "iCCP", corrupt_iccp),
                   EmbeddedColour::Malformed, {}});
  // Zeros compress to a small chunk, so the limit has to be applied to the inflated size and not
  // to the size of the chunk in the file.
  cases.push_back({"PNG iCCP, over 4 MB once inflated",
                   test::with_png_chunk(png, "iCCP", test::iccp_payload(FileBytes(kMaxProfileBytes + 1, 0))),
                   EmbeddedColour::Malformed, {}});
  cases.push_back({"PNG sRGB", test::with_png_chunk(png, "sRGB", srgb_intent), EmbeddedColour::Srgb, {}});
  // The inner call adds gAMA and the outer one puts cHRM in front of it, as both insert right
  // after IHDR. The next case drops cHRM and expects Untagged, so gAMA by itself is no sRGB
  // statement.
  cases.push_back({"PNG gAMA and cHRM",
                   test::with_png_chunk(test::with_png_chunk(png, "gAMA", gamma), "cHRM", chromaticities),
                   EmbeddedColour::Srgb, {}});
  cases.push_back({"PNG gAMA alone", test::with_png_chunk(png, "gAMA", gamma), EmbeddedColour::Untagged, {}});
  cases.push_back({"PNG, Adobe RGB by eXIf", test::make_png(image, {.exif = adobe_exif}),
                   EmbeddedColour::AdobeRgbByExif, {}});
  cases.push_back({"TIFF tag 34675", test::make_tiff_with_profile(image, small), EmbeddedColour::Profile, small});
  // An empty profile makes the fixture omit the tag altogether, so this covers an absent tag and
  // not one of zero length.
  cases.push_back({"untagged TIFF", test::make_tiff_with_profile(image, {}), EmbeddedColour::Untagged, {}});
  cases.push_back({"WebP ICCP", test::make_webp_with_profile(image, small), EmbeddedColour::Profile, small});
  cases.push_back({"WebP, Adobe RGB by EXIF", test::make_webp(image, adobe_exif), EmbeddedColour::AdobeRgbByExif, {}});
  cases.push_back({"untagged WebP", test::make_webp(image), EmbeddedColour::Untagged, {}});
  cases.push_back({"BMP", test::make_bmp24(image), EmbeddedColour::Untagged, {}});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SourceColour colour = read_source_colour(c.file);
    EXPECT_EQ(colour.kind, c.kind);
    // For the other kinds only the kind is compared; the profile bytes of a Malformed or Untagged
    // result are not looked at.
    if (c.kind == EmbeddedColour::Profile) {
      EXPECT_EQ(colour.profile, c.profile);
    }
  }
}

TEST(SourceColour, TruncatedFilesNeverReadPastTheirEnd) {
  // Every prefix of a profile-carrying file of each kind gives some statement, read in bounds
  // (the sanitizer builds catch a stray read).
  const Image image = test::quadrant_image(8, 8);
  // At 300 bytes a segment, the 700 bytes make three JPEG segments of 300, 300 and 100, so
  // prefixes end inside segments as well as between them.
  const FileBytes profile = fake_profile(700);
  const FileBytes files[] = {
      test::with_jpeg_profile(test::make_jpeg(image), profile, 300),
      test::with_png_chunk(test::make_png(image), "iCCP", test::iccp_payload(profile)),
      test::make_tiff_with_profile(image, profile),
      test::make_webp_with_profile(image, profile),
      test::make_jpeg(image, {.exif = test::exif_colour_block(0xFFFF, "R03")}),
  };
  for (const FileBytes& file : files) {
    // The bound is inclusive: n = 0 tests an empty file and n = file.size() the complete one.
    for (std::size_t n = 0; n <= file.size(); ++n) {
      // Each prefix gets its own vector of n bytes. A view into the full file would let a read
      // past n land in valid memory, where a sanitizer could not see it.
      const FileBytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
      const SourceColour colour = read_source_colour(prefix);
      // A cut file may be reported as any kind, but if it claims a profile the bytes must be
      // complete; a shortened profile is never acceptable.
      if (colour.kind == EmbeddedColour::Profile) {
        EXPECT_EQ(colour.profile, profile);
      }
    }
  }
}

}  // namespace
}  // namespace albora::intake

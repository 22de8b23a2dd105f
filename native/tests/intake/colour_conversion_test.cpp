// Conversion to sRGB on decoded pixels, the standard profiles, and the lab profile blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <lcms2.h>

#include "colour_fixtures.hpp"
#include "intake/colour/lab_profile.hpp"
#include "intake/colour/srgb_conversion.hpp"
#include "intake/colour/standard_profiles.hpp"

namespace albora::intake {
namespace {

using test::FileBytes;

// Saturated and neutral patches, one a pixel, and a transparent variant.
Image patches(int channels) {
  // The order matters to the tests: entries 0 to 3 are saturated and 4 to 6 are black, mid grey
  // and white, and the P3 test loops over pixels 4 to 6 as its neutrals.
  static const std::uint8_t kColours[][3] = {
      {220, 40, 30}, {40, 200, 60}, {30, 50, 210}, {240, 200, 20}, {0, 0, 0}, {128, 128, 128}, {255, 255, 255}};
  Image image(std::size(kColours), 1, channels);
  for (std::size_t i = 0; i < std::size(kColours); ++i) {
    std::memcpy(image.data() + i * channels, kColours[i], 3);
    // Alpha runs 0, 40, 80 up to 240, so each pixel has its own value and pixel 0 is fully
    // transparent while still carrying a colour that must be converted.
    if (channels == 4) image.data()[i * 4 + 3] = static_cast<std::uint8_t>(i * 40);
  }
  return image;
}

// convert_to_srgb works in place, so a test needs a separate pixel buffer taken beforehand to
// compare with.
Image copy_of(const Image& image) {
  Image out(image.width(), image.height(), image.channels());
  std::memcpy(out.data(), image.data(), image.size_bytes());
  return out;
}

// Walks the bytes of `a` alone, so `b` must be at least as large. The bytes are promoted to int
// before the subtraction, so 10 - 250 gives -240 and counts as 240 instead of wrapping.
int largest_difference(const Image& a, const Image& b) {
  int largest = 0;
  for (std::size_t i = 0; i < a.size_bytes(); ++i) largest = std::max(largest, std::abs(a.data()[i] - b.data()[i]));
  return largest;
}

// The profile with its header's colour space (and class) replaced.
FileBytes relabelled(std::span<const std::uint8_t> profile, const char space[4], const char device_class[4]) {
  // Bytes 12 to 15 of an ICC header hold the device class and 16 to 19 the colour space, the
  // reverse of the parameter order. The tags stay as they were, so only the header's claim
  // changes. The profile must have at least 20 bytes, and short names need their padding space, as
  // in "RGB ".
  FileBytes out(profile.begin(), profile.end());
  std::memcpy(&out[12], device_class, 4);
  std::memcpy(&out[16], space, 4);
  return out;
}

TEST(SrgbConversion, ProfilesThatAreSrgbLeaveThePixelsAloneWithoutATransform) {
  const FileBytes installed = test::installed_profile("sRGB.icc");
  // Three ways to mean sRGB: the built-in profile, an installed file with other bytes, and no
  // profile at all. The spans only view their bytes, so `installed` has to outlive the loop.
  const std::span<const std::uint8_t> srgb_like[] = {srgb_profile_bytes(), installed, {}};
  for (const auto profile : srgb_like) {
    Image image = patches(3);
    const Image before = copy_of(image);
    // The counter is compared with a reading taken just before the call, so transforms built by
    // earlier tests do not matter.
    const std::uint64_t built = srgb_transforms_built();
    EXPECT_EQ(convert_to_srgb(image, profile), ColourOutcome::AlreadySrgb);
    EXPECT_EQ(srgb_transforms_built(), built);
    EXPECT_EQ(largest_difference(image, before), 0);
  }
  EXPECT_FALSE(profile_is_srgb(adobe_rgb_profile_bytes()));
  EXPECT_FALSE(profile_is_srgb(test::display_p3_profile()));
}

TEST(SrgbConversion, WideGamutProfilesConvertOnceAndAlphaPassesThrough) {
  const FileBytes p3 = test::display_p3_profile();
  Image rgb = patches(3), rgba = patches(4);
  const Image before = copy_of(rgba);
  // Read before the first conversion, so the check for built + 1 covers two calls: the first
  // builds a transform and the second must reuse it. The four-channel call comes after that check
  // and is not counted.
  const std::uint64_t built = srgb_transforms_built();
  EXPECT_EQ(convert_to_srgb(rgb, p3), ColourOutcome::Converted);
  Image again = patches(3);
  EXPECT_EQ(convert_to_srgb(again, p3), ColourOutcome::Converted);
  EXPECT_EQ(srgb_transforms_built(), built + 1) << "the second photo of a profile reuses its transform";
  EXPECT_EQ(largest_difference(rgb, again), 0);
  EXPECT_EQ(convert_to_srgb(rgba, p3), ColourOutcome::Converted);
  for (std::uint32_t x = 0; x < rgba.width(); ++x) {
    EXPECT_EQ(rgba.data()[x * 4 + 3], before.data()[x * 4 + 3]);
    // Colour must match the three-channel result exactly, even in pixel 0 where alpha is 0, so
    // alpha may not scale or mask the colour.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(rgba.data()[x * 4 + c], rgb.data()[x * 3 + c]);
  }
  // The same numbers mean a redder red in P3: in sRGB they move towards pure red; neutrals
  // stay neutral.
  EXPECT_GT(rgb.data()[0], 230);
  // The source patch is (220, 40, 30), so red has to rise by more than 10 and green to fall by
  // more than 15. Unconverted pixels would fail both checks.
  EXPECT_LT(rgb.data()[1], 25);
  for (std::uint32_t x = 4; x < 7; ++x) {
    EXPECT_EQ(rgb.data()[x * 3], rgb.data()[x * 3 + 1]);
    EXPECT_EQ(rgb.data()[x * 3 + 1], rgb.data()[x * 3 + 2]);
  }
}

TEST(SrgbConversion, OurAdobeRgbMatchesTheInstalledCompatibleProfile) {
  Image ours = patches(3), theirs = patches(3);
  EXPECT_EQ(convert_to_srgb(ours, adobe_rgb_profile_bytes()), ColourOutcome::Converted);
  EXPECT_EQ(convert_to_srgb(theirs, test::installed_profile("compatibleWithAdobeRGB1998.icc")), ColourOutcome::Converted);
  // One level of slack covers rounding between two separately made profiles. The next check is
  // needed beside it, because two images that both stayed unchanged would also agree with each
  // other.
  EXPECT_LE(largest_difference(ours, theirs), 1);
  EXPECT_GT(largest_difference(ours, patches(3)), 10) << "Adobe RGB values differ visibly from sRGB ones";
}

TEST(SrgbConversion, UnusableProfilesFallBackWithoutTouchingThePixels) {
  const std::span<const std::uint8_t> srgb = srgb_profile_bytes();
  // Keeps the 128-byte header and 72 bytes after it, so the header can be read but the data it
  // announces is cut off.
  FileBytes truncated(srgb.begin(), srgb.begin() + 200);
  FileBytes garbage(3000, 0x5A);
  FileBytes no_tags(srgb.begin(), srgb.end());
  // The four bytes after the 128-byte header are the tag count, so zeroing them leaves a valid
  // header that lists no tags.
  std::memset(&no_tags[128], 0, 4);  // a header and nothing to convert with
  const FileBytes cases[] = {
      truncated,
      garbage,
      no_tags,
      relabelled(srgb, "CMYK", "prtr"),
      relabelled(srgb, "Lab ", "abst"),
      relabelled(srgb, "RGB ", "link"),
      FileBytes(kMaxProfileBytes + 1, 0),
  };
  // Each case starts from fresh patches, so a profile that altered the pixels cannot hide behind
  // another.
  for (const FileBytes& profile : cases) {
    Image image = patches(3);
    EXPECT_EQ(convert_to_srgb(image, profile), ColourOutcome::FellBackToSrgb);
    EXPECT_EQ(largest_difference(image, patches(3)), 0);
  }
  Image image = patches(3);
  // These calls pass a statement instead of bytes, and the kind alone decides. The image is
  // shared, which works because the first two calls leave it alone and only the last converts.
  // AdobeRgbByExif has an empty profile yet must convert, so its profile cannot come from the
  // photo.
  EXPECT_EQ(convert_to_srgb(image, SourceColour{EmbeddedColour::Malformed, {}}), ColourOutcome::FellBackToSrgb);
  EXPECT_EQ(convert_to_srgb(image, SourceColour{EmbeddedColour::Srgb, {}}), ColourOutcome::AlreadySrgb);
  EXPECT_EQ(convert_to_srgb(image, SourceColour{EmbeddedColour::AdobeRgbByExif, {}}), ColourOutcome::Converted);
}

TEST(SrgbConversion, GreyProfilesConvertGreyPhotosAndLeaveColourOnesAlone) {
  const FileBytes gray_profile = test::installed_profile("Gray.icc");
  Image colour = patches(3);
  EXPECT_EQ(convert_to_srgb(colour, gray_profile), ColourOutcome::FellBackToSrgb);
  EXPECT_EQ(largest_difference(colour, patches(3)), 0);

  // Also three channels, like the colour image above, so the grey profile is accepted because R, G
  // and B are equal in each pixel and not because of the channel count.
  Image grey(3, 1, 3);
  const std::uint8_t values[] = {30, 30, 30, 128, 128, 128, 220, 220, 220};
  std::memcpy(grey.data(), values, sizeof values);
  EXPECT_EQ(convert_to_srgb(grey, gray_profile), ColourOutcome::Converted);
  for (std::uint32_t x = 0; x < 3; ++x) {
    EXPECT_EQ(grey.data()[x * 3], grey.data()[x * 3 + 1]);
    EXPECT_EQ(grey.data()[x * 3], grey.data()[x * 3 + 2]);
  }
  // Only the order 30 < 128 < 220 is checked, since the exact output levels depend on the tone
  // curve of the installed profile.
  EXPECT_LT(grey.data()[0], grey.data()[3]);
  EXPECT_LT(grey.data()[3], grey.data()[6]);
}

TEST(StandardProfiles, SrgbProfileIsACompactVersionTwoSrgb) {
  const std::span<const std::uint8_t> bytes = srgb_profile_bytes();
  // Must stop the test on failure, because the header bytes are indexed directly below.
  ASSERT_GT(bytes.size(), 128u);
  EXPECT_LT(bytes.size(), 8192u);
  EXPECT_EQ(bytes[8], 2) << "major version";
  EXPECT_EQ(std::memcmp(&bytes[36], "acsp", 4), 0);
  EXPECT_EQ(std::memcmp(&bytes[16], "RGB ", 4), 0);
  EXPECT_TRUE(profile_is_srgb(bytes));
  // Opening the bytes with lcms2 checks that they parse as a whole profile, beyond the few header
  // fields compared above.
  cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
  ASSERT_NE(profile, nullptr);
  char description[64] = {};
  cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", description, sizeof description);
  EXPECT_STREQ(description, "sRGB");
  cmsCloseProfile(profile);
}

TEST(LabProfile, RgbOutputProfilesAreAcceptedAndEverythingElseRefusedWithItsText) {
  const FileBytes adobe_as_printer = relabelled(adobe_rgb_profile_bytes(), "RGB ", "prtr");
  const auto accepted = read_lab_profile(adobe_as_printer);
  ASSERT_TRUE(accepted.ok()) << accepted.error();
  // The bytes must come back unchanged, relabelled class included, since the round-trip test later
  // uses them as a source profile.
  EXPECT_EQ(accepted.value().bytes, adobe_as_printer);
  EXPECT_EQ(accepted.value().description, "Adobe RGB (1998) compatible");
  EXPECT_TRUE(read_lab_profile(srgb_profile_bytes()).ok()) << "a display-class RGB profile";

  struct Refusal {
    const char* name;
    FileBytes bytes;
    std::string_view text;
  };
  // Most cases differ from an accepted profile in one respect: "CMYK" keeps the output class, and
  // "input class" keeps RGB. The oversized one is all zeros, which is no profile either, so
  // expecting the size text shows that size is judged before content.
  const Refusal refusals[] = {
      {"CMYK", relabelled(srgb_profile_bytes(), "CMYK", "prtr"), kLabProfileCmyk},
      {"grey", test::installed_profile("Gray.icc"), kLabProfileNotRgbOutput},
      {"input class", relabelled(srgb_profile_bytes(), "RGB ", "scnr"), kLabProfileNotRgbOutput},
      {"device link", relabelled(srgb_profile_bytes(), "RGB ", "link"), kLabProfileNotRgbOutput},
      {"not a profile", FileBytes(5000, 0x33), kLabProfileUnreadable},
      {"empty", FileBytes{}, kLabProfileUnreadable},
      {"over 4 MB", FileBytes(kMaxProfileBytes + 1, 0), kLabProfileTooLarge},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    const auto result = read_lab_profile(r.bytes);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), r.text);
  }
}

TEST(LabProfile, FilesAreSizeCheckedBeforeReading) {
  test::TempDir dir;
  test::write_file(dir / "lab.icc", FileBytes(srgb_profile_bytes().begin(), srgb_profile_bytes().end()));
  EXPECT_TRUE(read_lab_profile_file(dir / "lab.icc").ok());
  test::write_file(dir / "huge.icc", FileBytes(kMaxProfileBytes + 1, 0));
  EXPECT_EQ(read_lab_profile_file(dir / "huge.icc").error(), kLabProfileTooLarge);
  const auto missing = read_lab_profile_file(dir / "missing.icc");
  // Only a non-empty message is required here, so the wording for a missing file can change
  // freely.
  ASSERT_FALSE(missing.ok());
  EXPECT_FALSE(missing.error().empty());
}

TEST(LabProfile, TransformIntoTheLabSpaceRoundTripsThroughTheProfile) {
  // sRGB patches into an Adobe RGB lab space and back: the lab values differ from the sRGB
  // ones, and reading them as that space gives the sRGB colours again within a level or two.
  const auto lab = read_lab_profile(relabelled(adobe_rgb_profile_bytes(), "RGB ", "prtr"));
  ASSERT_TRUE(lab.ok());
  const auto transform = LabTransform::create(lab.value());
  ASSERT_TRUE(transform.ok()) << transform.error();
  Image rgb = patches(3), rgba = patches(4);
  transform.value().apply(rgb);
  transform.value().apply(rgba);
  // Guards the round trip below: a transform that did nothing would come back unchanged and pass
  // for the wrong reason.
  EXPECT_GT(largest_difference(rgb, patches(3)), 10);
  for (std::uint32_t x = 0; x < rgb.width(); ++x) {
    EXPECT_EQ(rgba.data()[x * 4 + 3], patches(4).data()[x * 4 + 3]);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(rgba.data()[x * 4 + c], rgb.data()[x * 3 + c]);
  }
  EXPECT_EQ(convert_to_srgb(rgb, lab.value().bytes), ColourOutcome::Converted);
  // Two 8-bit roundings, one in each direction, account for the slack. The sRGB patches fit inside
  // Adobe RGB, so no colour is clipped on the way out.
  EXPECT_LE(largest_difference(rgb, patches(3)), 2);
}

}  // namespace
}  // namespace albora::intake

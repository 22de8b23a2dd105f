/*
 * Builds ICC profiles for sRGB and Adobe RGB in memory with lcms2. Each maker passes its primaries
 * and one tone curve to a shared builder, which adds D65 white and the text tags and returns the
 * saved bytes. The public accessors keep those bytes in function-local statics, so a profile is
 * built on first request and later calls view the same storage. When lcms2 cannot create the
 * profile, the kept bytes are empty.
 */
#include "intake/colour/standard_profiles.hpp"

#include <cmath>
#include <vector>

#include "intake/colour/lcms_handles.hpp"

namespace albora::intake {

namespace {

// Frees the curve at scope end. It must not be copied, since both copies would free the same
// pointer; make_rgb_profile only borrows it.
struct Curve {
  cmsToneCurve* curve;
  ~Curve() { cmsFreeToneCurve(curve); }
};

struct Mlu {
  cmsMLU* mlu;
  explicit Mlu(const char* text) : mlu(cmsMLUalloc(nullptr, 1)) { cmsMLUsetASCII(mlu, "en", "US", text); }
  ~Mlu() { cmsMLUfree(mlu); }
};

std::vector<std::uint8_t> make_rgb_profile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve, const char* name) {
  const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  lcms::Profile profile(cmsCreateRGBProfile(&d65, &primaries, curves));
  if (!profile) return {};
  // Set before the text tags are written, because lcms2 picks a tag's storage type from the
  // profile version at that moment.
  cmsSetProfileVersion(profile.get(), 2.1);
  Mlu description(name), copyright("No copyright, use freely");
  cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, description.mlu);
  cmsWriteTag(profile.get(), cmsSigCopyrightTag, copyright.mlu);
  // One curve stored once, read by all three channels.
  cmsLinkTag(profile.get(), cmsSigGreenTRCTag, cmsSigRedTRCTag);
  cmsLinkTag(profile.get(), cmsSigBlueTRCTag, cmsSigRedTRCTag);
  // The ID is a digest of the profile's contents, so it comes after the last tag change.
  cmsMD5computeID(profile.get());
  return lcms::save(profile.get());
}

std::vector<std::uint8_t> make_srgb() {
  // IEC 61966-2-1: linear toe below 0.04045, then a 2.4 power with offset.
  std::vector<cmsUInt16Number> table(1024);
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Dividing by size - 1 puts the last entry at exactly 1.0, stored as 65535. Entry 41 (v =
    // 0.0401) is the last on the linear part and becomes 203.
    const double v = static_cast<double>(i) / (table.size() - 1);
    const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    table[i] = static_cast<cmsUInt16Number>(std::lround(linear * 65535.0));
  }
  Curve curve{cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(table.size()), table.data())};
  const cmsCIExyYTRIPLE primaries = {{0.6400, 0.3300, 1.0}, {0.3000, 0.6000, 1.0}, {0.1500, 0.0600, 1.0}};
  return make_rgb_profile(primaries, curve.curve, "sRGB");
}

std::vector<std::uint8_t> make_adobe_rgb() {
  Curve curve{cmsBuildGamma(nullptr, 563.0 / 256.0)};
  // Red and blue match the sRGB primaries; only green differs, which is what widens the gamut.
  const cmsCIExyYTRIPLE primaries = {{0.6400, 0.3300, 1.0}, {0.2100, 0.7100, 1.0}, {0.1500, 0.0600, 1.0}};
  return make_rgb_profile(primaries, curve.curve, "Adobe RGB (1998) compatible");
}

}  // namespace

std::span<const std::uint8_t> srgb_profile_bytes() {
  static const std::vector<std::uint8_t> bytes = make_srgb();
  return bytes;
}

std::span<const std::uint8_t> adobe_rgb_profile_bytes() {
  static const std::vector<std::uint8_t> bytes = make_adobe_rgb();
  return bytes;
}

}  // namespace albora::intake

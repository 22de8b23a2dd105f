// Which colour a photo file says its pixels are in: an embedded ICC profile (JPEG APP2
// "ICC_PROFILE" segments, PNG iCCP, TIFF tag 34675, WebP ICCP), an explicit sRGB statement (PNG
// sRGB, or gAMA with cHRM, both taken as sRGB), Adobe RGB by the EXIF colour space alone, or
// nothing (untagged photos are sRGB). Hostile input is expected: every read is bounds-checked
// and a structure that does not hold together is reported as malformed, never thrown.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace albora::intake {

// Profiles beyond this are ignored, embedded or chosen: real ones are a few kilobytes to a
// few hundred.
constexpr std::size_t kMaxProfileBytes = std::size_t{4} << 20;

enum class EmbeddedColour {
  Untagged,        // nothing said: sRGB
  Srgb,            // the file says sRGB without a profile
  Profile,         // `profile` holds the ICC bytes (not yet checked for sense)
  AdobeRgbByExif,  // EXIF ColorSpace 65535 with interoperability index "R03", no profile
  Malformed,       // a profile was there but could not be assembled, or was over the limit
};

struct SourceColour {
  EmbeddedColour kind = EmbeddedColour::Untagged;
  std::vector<std::uint8_t> profile;
};

// Reads the colour statement of a JPEG, PNG, TIFF, WebP, HEIF or AVIF file; other formats are
// Untagged.
// A format whose profile only its decoder finds hands the bytes over as
// SourceColour{EmbeddedColour::Profile, bytes} (or calls convert_to_srgb with them directly).
SourceColour read_source_colour(std::span<const std::uint8_t> file);

// The per-container readers, each given the whole file.
SourceColour colour_in_jpeg(std::span<const std::uint8_t> file);
SourceColour colour_in_png(std::span<const std::uint8_t> file);
SourceColour colour_in_tiff(std::span<const std::uint8_t> file);
SourceColour colour_in_webp(std::span<const std::uint8_t> file);

// True when an EXIF (TIFF-structured) block marks its photo as Adobe RGB: ColorSpace 65535
// (uncalibrated) in the EXIF IFD and "R03" in the interoperability IFD.
bool exif_says_adobe_rgb(std::span<const std::uint8_t> tiff);

}  // namespace albora::intake

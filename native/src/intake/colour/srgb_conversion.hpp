// Bringing a decoded photo into sRGB: the step every rendition (thumbnail, display image,
// export source) takes after decoding and resizing, and the one a compositor calls on any
// decoded image of its own.
//
//   SourceColour colour = read_source_colour(file);        // or a decoder's own profile bytes
//   ColourOutcome done = convert_to_srgb(image, colour);   // or convert_to_srgb(image, icc_bytes)
//
// Perceptual intent with black-point compensation. A photo that is sRGB already (untagged, an
// sRGB statement, or a profile equal to sRGB) is left alone without building a transform; a
// profile lcms2 cannot read or use, or one that does not describe the pixels (CMYK, Lab, a grey
// profile on a colour photo), leaves the pixels as they are (treated as sRGB) and says so in the
// outcome, never as an error.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "intake/colour/embedded_profile.hpp"
#include "intake/image.hpp"

namespace albora::intake {

enum class ColourOutcome {
  AlreadySrgb,     // nothing to do, nothing done
  Converted,       // the pixels were converted to sRGB
  FellBackToSrgb,  // the photo's profile was unusable: its pixels were taken as sRGB
};

// What a rendition did, as a word for the command-line tool and logs.
std::string_view colour_outcome_name(ColourOutcome outcome);

// Identifies the conversion rules; part of the rendition cache key, so that renditions made
// under other rules (or none) are made again. Change it whenever the conversion's output changes.
constexpr std::string_view kColourHandling = "srgb-perceptual-bpc-1";

// Converts an 8-bit RGB or RGBA image in place (alpha passes through) from the space the ICC
// profile describes. Empty `icc_profile`: the image is sRGB already. The bytes may be hostile.
ColourOutcome convert_to_srgb(Image& image, std::span<const std::uint8_t> icc_profile);

// The same for a file's colour statement (read_source_colour): Adobe RGB by EXIF uses the
// standard Adobe RGB profile, a malformed statement falls back.
ColourOutcome convert_to_srgb(Image& image, const SourceColour& colour);

// True when the profile is a readable RGB matrix/curve profile equal to sRGB (its colorants and
// curves within a fraction of one 8-bit level), so converting would change nothing.
bool profile_is_srgb(std::span<const std::uint8_t> icc_profile);

// How many sRGB transforms this process has built (for tests: photos that need no conversion
// build none; a profile seen again reuses its transform).
std::uint64_t srgb_transforms_built();

}  // namespace albora::intake

// A print lab's output profile: read and checked when the user picks it, then used to convert
// sRGB export pixels into the lab's space (relative colorimetric with black-point compensation,
// as labs expect) before the file is written with the profile embedded.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "intake/image.hpp"
#include "intake/result.hpp"

namespace albora::intake {

// Refusal texts, shown as they are.
inline constexpr std::string_view kLabProfileTooLarge = "The colour profile is larger than 4 MB.";
inline constexpr std::string_view kLabProfileUnreadable = "This file is not a colour profile that can be used.";
inline constexpr std::string_view kLabProfileCmyk =
    "CMYK colour profiles are not supported yet. Ask the lab for its RGB profile.";
inline constexpr std::string_view kLabProfileNotRgbOutput = "This colour profile is not an RGB output profile.";

struct LabProfile {
  std::vector<std::uint8_t> bytes;  // to embed in exported files as they are
  std::string description;          // the profile's own name, for the dialog ("" when it has none)
};

// Accepts an RGB profile of the output, display or colour-space class that lcms2 can convert
// into; refuses CMYK and every other space, other classes, profiles over 4 MB and malformed ones
// with the texts above.
Result<LabProfile> read_lab_profile(std::span<const std::uint8_t> bytes);

// The same for a file the user picked; its size is checked before it is read. Errors reading
// it are the operating system's text.
Result<LabProfile> read_lab_profile_file(const std::string& path);

// sRGB to the lab's space. Building it is the costly part; apply it to every image of an export.
// Safe to apply from several threads at once.
class LabTransform {
 public:
  static Result<LabTransform> create(const LabProfile& profile);

  // Converts an 8-bit sRGB (RGB or RGBA, alpha untouched) image in place.
  void apply(Image& image) const;
  // The same for rows of 4-byte pixels in B, G, R, unused order (a composed spread in place);
  // the fourth byte is left as it is.
  void apply_bgrx(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, std::size_t stride) const;

 private:
  std::shared_ptr<void> rgb_, rgba_, bgrx_;
};

}  // namespace albora::intake

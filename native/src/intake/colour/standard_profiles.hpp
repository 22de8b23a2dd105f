// The ICC bytes of the two standard spaces this program writes or assumes, made with lcms2 once
// per process: sRGB (embedded in exported files) and Adobe RGB (1998) (assumed for photos whose
// EXIF alone says so).
#pragma once

#include <cstdint>
#include <span>

namespace albora::intake {

// An ICC v2.1 display profile of sRGB (IEC 61966-2-1 primaries, D65 white, the sRGB curve as a
// 1,024-entry table shared by the three channels), described as "sRGB": version 2 so that every
// reader, old lab software included, understands it; a few kilobytes.
std::span<const std::uint8_t> srgb_profile_bytes();

// Adobe RGB (1998): its primaries, D65 white and a pure 563/256 gamma, as an ICC profile.
std::span<const std::uint8_t> adobe_rgb_profile_bytes();

}  // namespace albora::intake

// Owning handles for lcms2 objects, and the one way this module opens outside profile bytes:
// size-checked, with lcms2's error reports silenced (a bad profile is an outcome, not a log line).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <lcms2.h>

#include "intake/image.hpp"

namespace albora::intake::lcms {

struct ProfileCloser {
  void operator()(void* p) const { cmsCloseProfile(p); }
};
struct TransformDeleter {
  void operator()(void* t) const { cmsDeleteTransform(t); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

// Null when the bytes are empty, over kMaxProfileBytes, or not a profile lcms2 can parse.
Profile open_profile(std::span<const std::uint8_t> bytes);

// A fresh sRGB profile (lcms2's built-in one).
Profile srgb();

// The bytes of a profile as an ICC file; empty on failure.
std::vector<std::uint8_t> save(cmsHPROFILE profile);

// 8-bit interleaved RGB, with or without a trailing alpha byte.
cmsUInt32Number rgb_format(int channels);

// Runs an 8-bit transform over every pixel of the image, in place, row by row; an alpha byte
// is left as it is.
void transform_in_place(cmsHTRANSFORM transform, Image& image);

}  // namespace albora::intake::lcms

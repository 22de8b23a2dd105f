// What the decoders say when this system lacks the library (or the codec inside it) that a
// photo's format needs, so that a person learns it is the system, not the photo.
#pragma once

#include <string>

#include "intake/decoders/image_format.hpp"

namespace albora::intake {

// "This system cannot read HEIC photos", with the format's name.
inline std::string cannot_read_text(ImageFormat format) {
  return std::string("This system cannot read ") + image_format_name(format) + " photos";
}

}  // namespace albora::intake

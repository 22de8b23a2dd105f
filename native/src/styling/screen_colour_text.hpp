// The colour text the interface receives from the screen sampler: "#" and six lower-case hex
// digits. Each component is limited to 0 … 1 (a wide-gamut pick lands on the sRGB edge) and
// rounded to the nearest of 256 levels, halves away from zero.
#pragma once

#include <string>

#include "platform/platform.hpp"

namespace albora {

std::string screen_colour_text(const ScreenColour& colour);

}  // namespace albora

// The colour of the screen pixel under the pointer on an X11 display, for the interface's own
// sampling overlay when the desktop has no colour picker of its own.
#pragma once

#include <string>

#include "platform/platform.hpp"

namespace albora {

// Opens its own connection to the display named (empty: $DISPLAY) for each read, so it can
// run on any thread, apart from the toolkit's connection.
ColourSample x11_pointer_colour(const std::string& display_name = {});

}  // namespace albora

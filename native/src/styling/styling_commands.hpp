// The styling subsystem's native commands:
//   list_system_fonts      -> the installed font families (listed once, kept for the session)
//   sample_screen_color    -> "#rrggbb" from the screen, or an error text
//   cancel_screen_color_sample -> null; the desktop's sampler still showing is closed and the
//                             waiting sample_screen_color answers as cancelled
//   screen_color_sampler   -> how the interface samples: "system" (the desktop's sampler,
//                             one waiting call), "overlay" (its own overlay, each call reads the
//                             pixel under the pointer) or null (no sampling: hide the pipette)
#pragma once

#include "shell/dispatcher.hpp"

namespace albora {

void register_styling_commands(CommandTable& table);

}  // namespace albora

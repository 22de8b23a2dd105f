// The opener facility's command "plugin:opener|open_url" {url}: opens an http or https address
// in the default browser and replies null. Other addresses are refused, and so is any call that
// does not follow a click or key press in the window within a second (each such input allows
// one address): the page cannot send data out through the browser unasked.
#pragma once

#include "shell/dispatcher.hpp"

namespace albora {

inline constexpr std::string_view kOpenUrlCommand = "plugin:opener|open_url";
inline constexpr std::string_view kNoUserGestureText = "An address opens in the browser only from a click or a key press";

Reply open_url(const Call& call, Services& services);
void register_opener_commands(CommandTable& table);

}  // namespace albora

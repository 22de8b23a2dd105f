// The opener facility's command "plugin:opener|open_url" {url}: opens a web, mail or phone
// address in the default program and replies null. Other addresses are refused.
#pragma once

#include "shell/dispatcher.hpp"

namespace albora {

inline constexpr std::string_view kOpenUrlCommand = "plugin:opener|open_url";

Reply open_url(const Call& call, Services& services);
void register_opener_commands(CommandTable& table);

}  // namespace albora

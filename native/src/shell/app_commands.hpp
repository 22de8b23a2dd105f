// The application's complete command table.
#pragma once

#include "shell/dispatcher.hpp"

namespace albora {

CommandTable build_app_command_table();

}  // namespace albora

// The command line. The application itself takes no options; tests start it with
// `--automation` (WebDriver may drive it) and optionally `--script-dialogs FILE` (dialogs
// answer from FILE instead of asking; see platform/scripted_platform.hpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace albora {

struct StartupOptions {
  bool automation = false;
  std::optional<std::string> dialog_script;
};

struct ParsedOptions {
  std::optional<StartupOptions> options;
  std::string error;  // set when options is empty
};

ParsedOptions parse_startup_options(const std::vector<std::string>& args);

}  // namespace albora

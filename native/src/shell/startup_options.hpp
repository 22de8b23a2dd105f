// The command line: project files to open, and nothing else for a user. Tests start the app
// with `--automation` (WebDriver may drive it) and optionally `--script-dialogs FILE` (dialogs
// answer from FILE instead of asking; see platform/scripted_platform.hpp). Under automation every
// instance stands alone unless `--single-instance` asks for the desktop's behaviour (a second
// launch hands its files over). After "--" every
// argument is a file, so a file named like an option can still be opened.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace albora {

struct StartupOptions {
  bool automation = false;
  std::optional<std::string> dialog_script;
  bool single_instance = false;
  // As given: relative paths are resolved by whoever opens them.
  std::vector<std::string> files;
};

struct ParsedOptions {
  std::optional<StartupOptions> options;
  std::string error;  // set when options is empty
};

ParsedOptions parse_startup_options(const std::vector<std::string>& args);

}  // namespace albora

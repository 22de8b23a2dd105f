#include "shell/startup_options.hpp"

namespace albora {

ParsedOptions parse_startup_options(const std::vector<std::string>& args) {
  StartupOptions options;
  bool only_files = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (only_files || arg.empty() || arg[0] != '-' || arg == "-") {
      options.files.push_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--automation") {
      options.automation = true;
    } else if (arg == "--single-instance") {
      options.single_instance = true;
    } else if (arg == "--script-dialogs") {
      if (i + 1 >= args.size()) return {std::nullopt, "--script-dialogs needs a file"};
      options.dialog_script = args[++i];
    } else {
      return {std::nullopt, "unknown option " + arg + " (usage: albora [FILE.album])"};
    }
  }
  // Scripted dialogs would make the app answer its own dialogs: only ever under a test driver.
  if (options.dialog_script && !options.automation) return {std::nullopt, "--script-dialogs needs --automation"};
  // Outside tests Albora is always one instance.
  if (options.single_instance && !options.automation) return {std::nullopt, "--single-instance needs --automation"};
  return {options, ""};
}

}  // namespace albora

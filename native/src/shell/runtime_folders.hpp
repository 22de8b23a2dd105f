// Folders the executable loads from at run time (WebKit web process extensions). Run from the
// build folder it uses the build's own; installed, the one beside its installed library folder
// (found from the executable's place, so a package or a DESTDIR copy works wherever it lands),
// else the library folder it was built for.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace albora {

struct RuntimeLayout {
  std::string executable_folder;  // where the running executable is
  std::string build_folder;       // the build folder it was built in
  std::string bin_to_lib;         // from the installed executable's folder to its private library folder
  std::string installed_lib;      // that private library folder, absolute, as configured
};

// The folder `name` under the first of: the build folder (when the executable runs from it),
// the library folder beside the executable, the configured one. Only folders that exist count.
std::optional<std::string> choose_runtime_folder(const RuntimeLayout& layout, std::string_view name,
                                                 const std::function<bool(const std::string&)>& is_folder);

// The same for this executable, as built.
std::optional<std::string> runtime_folder(std::string_view name);

inline constexpr std::string_view kWebExtensionsFolder = "web-extensions";

}  // namespace albora

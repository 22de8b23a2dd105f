// Where the web process finds the bridge module: the "web-extensions" run-time folder
// (shell/runtime_folders.hpp), in the build folder or the installed library folder.
#pragma once

#include <optional>
#include <string>

namespace albora {

// The folder, or none when it holds no module (the page then calls over the app's scheme).
// ALBORA_BRIDGE=scheme in the environment also leaves the module out (to measure the scheme).
std::optional<std::string> bridge_module_folder();

}  // namespace albora

// Where the web process finds the bridge module: the folder ALBORA_BRIDGE_MODULE_DIR (set in
// native/src/shell/webext/CMakeLists.txt, "albora-web-extensions") beside the executable, in
// the build folder and in an installation alike.
#pragma once

#include <optional>
#include <string>

namespace albora {

// The folder, or none when it holds no module (the page then calls over the app's scheme).
// ALBORA_BRIDGE=scheme in the environment also leaves the module out (to measure the scheme).
std::optional<std::string> bridge_module_folder();

}  // namespace albora

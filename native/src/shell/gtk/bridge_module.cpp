/*
 * Offers the folder only once a regular file with the module's name is found inside it, so a
 * folder that exists without the module counts as none.
 */
#include "shell/gtk/bridge_module.hpp"

#include <glib.h>

#include <cstdlib>
#include <string_view>

#include "shell/runtime_folders.hpp"

namespace albora {

std::optional<std::string> bridge_module_folder() {
  const char* choice = std::getenv("ALBORA_BRIDGE");
  if (choice && std::string_view(choice) == "scheme") return std::nullopt;
  auto modules = runtime_folder(kWebExtensionsFolder);
  if (!modules) return std::nullopt;
  g_autofree gchar* module = g_build_filename(modules->c_str(), ALBORA_BRIDGE_MODULE_FILE, nullptr);
  if (!g_file_test(module, G_FILE_TEST_IS_REGULAR)) return std::nullopt;
  return modules;
}

}  // namespace albora

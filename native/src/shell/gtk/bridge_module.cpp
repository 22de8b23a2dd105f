#include "shell/gtk/bridge_module.hpp"

#include <glib.h>

#include <cstdlib>
#include <string_view>

namespace albora {

std::optional<std::string> bridge_module_folder() {
  const char* choice = std::getenv("ALBORA_BRIDGE");
  if (choice && std::string_view(choice) == "scheme") return std::nullopt;
  g_autofree gchar* executable = g_file_read_link("/proc/self/exe", nullptr);
  if (!executable) return std::nullopt;
  g_autofree gchar* folder = g_path_get_dirname(executable);
  g_autofree gchar* modules = g_build_filename(folder, ALBORA_BRIDGE_MODULE_DIR, nullptr);
  g_autofree gchar* module = g_build_filename(modules, ALBORA_BRIDGE_MODULE_FILE, nullptr);
  if (!g_file_test(module, G_FILE_TEST_IS_REGULAR)) return std::nullopt;
  return std::string(modules);
}

}  // namespace albora

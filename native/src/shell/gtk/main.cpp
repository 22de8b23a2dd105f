// Albora: one window with the interface in a web view, and the native commands behind it.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "intake/memory_reuse.hpp"
#include "shell/gtk/application.hpp"
#include "shell/startup_options.hpp"

int main(int argc, char** argv) {
  albora::keep_freed_memory_for_reuse();
  std::vector<std::string> args(argv + 1, argv + argc);
  albora::ParsedOptions parsed = albora::parse_startup_options(args);
  if (!parsed.options) {
    std::fprintf(stderr, "albora: %s\n", parsed.error.c_str());
    return 2;
  }

  auto has = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  if (!has("DISPLAY") && !has("WAYLAND_DISPLAY")) {
    std::fprintf(stderr, "Albora needs a graphical session (no DISPLAY or WAYLAND_DISPLAY)\n");
    return 1;
  }
  // The window's class matches the desktop entry (StartupWMClass), so docks group it with the launcher.
  g_set_prgname(albora::kApplicationId);
  g_set_application_name("Albora");
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "Albora could not start: the display cannot be opened\n");
    return 1;
  }

  // Lives until the process ends: worker threads may still wait on a dialog at exit.
  auto* app = new albora::Application();
  app->options = *parsed.options;
  const int status = albora::run_application(*app, argv[0]);
  std::fflush(stdout);
  return status;
}

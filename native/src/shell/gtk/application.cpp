#include "shell/gtk/application.hpp"

#include <cstdio>

#include "platform/linux_platform.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/app_commands.hpp"
#include "shell/gtk/main_window.hpp"
#include "shell/gtk/web_context.hpp"

namespace albora {

bool start_application(Application& app) {
  // 1. The platform: the desktop's, or answers from a file when a test asked for it.
  if (app.options.dialog_script) {
    auto scripted = std::make_unique<ScriptedPlatform>();
    scripted->follow_file(*app.options.dialog_script);
    app.platform = std::move(scripted);
  } else {
    auto desktop = std::make_unique<LinuxPlatform>();
    app.desktop = desktop.get();
    app.platform = std::move(desktop);
  }
  // 2. The three shared states, empty. 3. The command handler.
  app.services = std::make_unique<Services>(*app.platform);
  app.commands = build_app_command_table();

  app.web_context = create_web_context(app);
  if (!app.web_context) {
    std::fprintf(stderr, "Albora could not start: the web view cannot be created\n");
    return false;
  }
  app.main_view = open_app_window(app, /*main=*/true);
  if (app.desktop) app.desktop->set_parent(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(app.main_view))));
  return true;
}

}  // namespace albora

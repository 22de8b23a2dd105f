// The running application: shared states, platform, command table, executor, web context
// and the main window. Built once at start-up on the event thread.
//
// One Albora a desktop session: it registers as a unique GApplication, so a second launch
// (`albora trip.album`, a double-click in the file manager) hands its file to the running
// window and ends. Under automation every instance stands alone (unless --single-instance).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "shell/dispatcher.hpp"
#include "shell/gtk/glib_executor.hpp"
#include "shell/services.hpp"
#include "shell/startup_options.hpp"

namespace albora {

class LinuxPlatform;

inline constexpr const char* kApplicationId = "com.albora.app";

struct Application {
  StartupOptions options;
  GtkApplication* gtk_app = nullptr;
  bool start_failed = false;
  std::unique_ptr<Platform> platform;
  LinuxPlatform* desktop = nullptr;  // the platform when it is the real desktop one
  std::unique_ptr<Services> services;
  CommandTable commands;
  GlibExecutor executor;
  WebKitWebContext* web_context = nullptr;
  WebKitWebView* main_view = nullptr;
  bool main_view_handed_to_automation = false;
};

// Creates everything and shows the window on the entry page; false (with a message on
// stderr) when the shell cannot start.
bool start_application(Application& app);

// Runs the application to its end (or hands the files to the running one); the exit status.
int run_application(Application& app, const char* program);

}  // namespace albora

#include "shell/gtk/application.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include "documents/pending_open.hpp"
#include "output/compositor/text/app_print_fonts.hpp"
#include "output/compositor/text/cover_title_painter.hpp"
#include "output/compositor/text/cover_text_commands.hpp"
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
  // Print fonts need the faces compiled in with the interface, which only the application has.
  output::register_cover_text_commands(app.commands, output::app_print_fonts);
  app.services->cover_text_painter = [] {
    return std::shared_ptr<output::CoverTextPainter>(output::make_cover_title_painter(output::app_print_fonts()));
  };

  app.web_context = create_web_context(app);
  if (!app.web_context) {
    std::fprintf(stderr, "Albora could not start: the web view cannot be created\n");
    return false;
  }
  app.main_view = open_app_window(app, /*main=*/true);
  GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(app.main_view)));
  if (app.gtk_app) gtk_application_add_window(app.gtk_app, window);
  if (app.desktop) app.desktop->set_parent(window);
  return true;
}

namespace {

Application& of(gpointer data) { return *static_cast<Application*>(data); }

void present(Application& app) {
  if (!app.main_view) return;
  gtk_window_present(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(app.main_view))));
}

void on_startup(GApplication* gapp, gpointer data) {
  auto& app = of(data);
  if (!start_application(app)) {
    app.start_failed = true;
    g_application_quit(gapp);
  }
}

void on_activate(GApplication*, gpointer data) { present(of(data)); }

// The files of this launch or of a later one. One album is open at a time: the first file
// named is the one opened.
void on_open(GApplication*, GFile** files, gint count, const gchar*, gpointer data) {
  auto& app = of(data);
  if (!app.services || count < 1) return;
  if (char* path = g_file_get_path(files[0])) {
    hand_over_project_file(*app.services, path);
    g_free(path);
  } else {
    char* uri = g_file_get_uri(files[0]);
    hand_over_unopenable(*app.services, uri ? uri : "", "not a file on this computer");
    g_free(uri);
  }
  present(app);
  // A page still loading asks by itself once it is up; a running one is told.
  if (app.main_view) {
    const std::string script(kOpenPendingScript);
    webkit_web_view_evaluate_javascript(app.main_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

// A command-line name as a file: an absolute or relative path (never read as an address, so
// "a:b.album" stays a file), or a file:// address as some launchers pass them.
GFile* file_of(const std::string& name) {
  if (name.rfind("file://", 0) == 0) return g_file_new_for_uri(name.c_str());
  char* cwd = g_get_current_dir();
  char* absolute = g_path_is_absolute(name.c_str()) ? g_strdup(name.c_str()) : g_build_filename(cwd, name.c_str(), nullptr);
  GFile* file = g_file_new_for_path(absolute);
  g_free(absolute);
  g_free(cwd);
  return file;
}

}  // namespace

int run_application(Application& app, const char* program) {
  int flags = G_APPLICATION_HANDLES_OPEN;
  // Each test run drives its own instance, unless it tests the hand-over itself.
  if (app.options.automation && !app.options.single_instance) flags |= G_APPLICATION_NON_UNIQUE;
  app.gtk_app = gtk_application_new(kApplicationId, static_cast<GApplicationFlags>(flags));
  g_signal_connect(app.gtk_app, "startup", G_CALLBACK(on_startup), &app);
  g_signal_connect(app.gtk_app, "activate", G_CALLBACK(on_activate), &app);
  g_signal_connect(app.gtk_app, "open", G_CALLBACK(on_open), &app);

  // GApplication takes the files as addresses, which it forwards to a running instance as
  // they are; our own options never reach its parser.
  std::vector<std::string> uris;
  for (const auto& name : app.options.files) {
    GFile* file = file_of(name);
    char* uri = g_file_get_uri(file);
    uris.emplace_back(uri);
    g_free(uri);
    g_object_unref(file);
  }
  std::vector<char*> argv{const_cast<char*>(program)};
  for (auto& uri : uris) argv.push_back(uri.data());
  argv.push_back(nullptr);

  const int status = g_application_run(G_APPLICATION(app.gtk_app), static_cast<int>(argv.size() - 1), argv.data());
  return app.start_failed ? 1 : status;
}

}  // namespace albora

/*
 * Creates the WebKit context that views are opened in: its storage folders, the handlers for both
 * URI schemes, and the bridge module's folder if one is found. With automation on, a starting
 * session reaches `on_automation_started`, which connects that session's requests for a view to
 * `create_view_for_automation`. The `Application` travels through these callbacks as a bare
 * pointer, so it must outlive the context.
 */
#include "shell/gtk/web_context.hpp"

#include <string>

#include "shell/gtk/app_scheme.hpp"
#include "shell/gtk/bridge_module.hpp"
#include "shell/gtk/application.hpp"
#include "shell/gtk/file_scheme.hpp"
#include "shell/gtk/main_window.hpp"
#include "shell/uri_paths.hpp"

namespace albora {
namespace {

// Part of the storage paths: a different value would start with other folders and leave existing
// page data behind.
constexpr const char* kAppId = "com.albora.app";

// A base of `/home/u/.local/share` gives `/home/u/.local/share/com.albora.app/webkit`.
std::string user_folder(const char* base) {
  char* path = g_build_filename(base, kAppId, "webkit", nullptr);
  std::string out = path;
  g_free(path);
  return out;
}

WebKitWebView* create_view_for_automation(WebKitAutomationSession*, gpointer data) {
  auto& app = *static_cast<Application*>(data);
  // The first browsing context the driver asks for is the main window; any further one
  // gets a window of its own.
  if (!app.main_view_handed_to_automation && app.main_view) {
    // Makes the next request fall through to a new window, as does a request that arrives while
    // `main_view` is still null.
    app.main_view_handed_to_automation = true;
    return app.main_view;
  }
  return open_app_window(app, /*main=*/false);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "albora");
  webkit_application_info_set_version(info, 1, 7, 10);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(create_view_for_automation), data);
}

}  // namespace

WebKitWebContext* create_web_context(Application& app) {
  const std::string data_dir = user_folder(g_get_user_data_dir());
  const std::string cache_dir = user_folder(g_get_user_cache_dir());
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // The context keeps its own reference to the manager.
  g_object_unref(manager);

  webkit_web_context_register_uri_scheme(context, "albora", handle_app_scheme_request, &app, nullptr);
  webkit_web_context_register_uri_scheme(context, std::string(kFileScheme).c_str(), handle_file_scheme_request, &app,
                                         nullptr);

  // Commands travel through the bridge module where it is found, else over the app's scheme.
  if (auto modules = bridge_module_folder()) webkit_web_context_set_web_extensions_directory(context, modules->c_str());

  if (app.options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &app);
  }
  return context;
}

}  // namespace albora

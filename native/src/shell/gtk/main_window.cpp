#include "shell/gtk/main_window.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "shell/gtk/application.hpp"
#include "shell/gtk/drop_capture.hpp"
#include "shell/gtk/extension_channel.hpp"
#include "shell/gtk/link_opener_script.hpp"
#include "shell/origin_rules.hpp"
#include "shell/rendering_mode.hpp"

namespace albora {
namespace {

void open_outside(Application& app, const std::string& url) {
  // The platform may wait for the desktop: never on the event thread.
  app.executor.run_task([&app, url] {
    if (auto error = app.platform->open_url(url)) std::fprintf(stderr, "albora: cannot open %s: %s\n", url.c_str(), error->c_str());
  });
}

bool may_show(const std::string& url) {
  // about:blank and about:srcdoc belong to the page that made them.
  return is_app_url(url) || url.starts_with("about:");
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  auto& app = *static_cast<Application*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;  // responses: WebKit's default handling
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string url = uri ? uri : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && may_show(url)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // A foreign address never replaces the app (the bridge must stay out of its reach), and
  // the app opens no second window: web, mail and phone addresses go to the default program.
  // Only just after the user's own click or key: a script alone cannot send the window's data
  // out through the browser by navigating.
  webkit_policy_decision_ignore(decision);
  if (!is_external_url(url)) return TRUE;
  if (app.services->user_input.take_recent()) {
    open_outside(app, url);
  } else {
    std::fprintf(stderr, "albora: not opening %s: no click or key press came before it\n", url.c_str());
  }
  return TRUE;
}

// Real input reaching the web view (the page cannot make these): a departure may follow.
gboolean on_user_input(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<Application*>(data)->services->user_input.note();
  return FALSE;  // the page still gets the event
}

// ALBORA_PAGE_CONSOLE=stdout has WebKit print the page's console (the name is WebKit's; the
// lines come out on the web process's standard error): the startup benchmark reads the page's
// own timings there. Otherwise the console goes nowhere.
bool page_console_on_stdout() {
  const char* choice = std::getenv("ALBORA_PAGE_CONSOLE");
  return choice && std::string_view(choice) == "stdout";
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;  // the interface shows its own menus where it has them
}

void end_application(GtkWidget*, gpointer) {
  if (GApplication* running = g_application_get_default()) g_application_quit(running);
}

void on_view_close(WebKitWebView* view, gpointer) {
  gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(view)));
}

WebKitUserContentManager* make_content_manager() {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(kLinkOpenerScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  return manager;
}

}  // namespace

WebKitWebView* open_app_window(Application& app, bool main) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The window's label: "main" for the one window of the application.
  gtk_widget_set_name(window, main ? "main" : "secondary");
  gtk_window_set_role(GTK_WINDOW(window), main ? "main" : "secondary");
  gtk_window_set_title(GTK_WINDOW(window), "Albora");
  gtk_window_set_default_size(GTK_WINDOW(window), 1400, 900);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // No feature of the interface uses the clipboard from script (execCommand copy/paste).
  webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
  if (page_console_on_stdout()) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  if (!prefer_accelerated_compositing(system_rendering_environment())) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  WebKitUserContentManager* content = make_content_manager();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context, "settings", settings,
                                            "user-content-manager", content, "is-controlled-by-automation",
                                            app.options.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(content);

  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &app);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), nullptr);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_user_input), &app);
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_user_input), &app);
  install_drop_capture(view);
  connect_extension_channel(app, view);
  if (main) g_signal_connect(window, "destroy", G_CALLBACK(end_application), nullptr);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, std::string(kEntryUrl).c_str());
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(view));
  return view;
}

}  // namespace albora

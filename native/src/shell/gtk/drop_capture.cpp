#include "shell/gtk/drop_capture.hpp"

#include <string>
#include <vector>

#include "shell/drop_event.hpp"

namespace albora {
namespace {

// The file list of the drag under way (the web view asks for it while the pointer moves),
// and a drop that came before its data.
struct DropState {
  GdkDragContext* context = nullptr;
  std::vector<std::string> paths;
  bool drop_waiting = false;
  double x = 0;
  double y = 0;
};

std::vector<std::string> paths_of(GtkSelectionData* data) {
  std::vector<std::string> paths;
  gchar** uris = gtk_selection_data_get_uris(data);
  if (!uris) return paths;
  for (gchar** uri = uris; *uri; ++uri) {
    if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  g_strfreev(uris);
  return paths;
}

void report(WebKitWebView* view, DropState& state) {
  if (state.paths.empty()) return;
  // The page expects physical pixels, like the pointer position of a platform drop event.
  const double scale = gtk_widget_get_scale_factor(GTK_WIDGET(view));
  const std::string script = drop_event_script(state.paths, state.x * scale, state.y * scale);
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  state.drop_waiting = false;
}

void on_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint,
                      gpointer user) {
  auto& state = *static_cast<DropState*>(user);
  std::vector<std::string> paths = paths_of(data);
  if (paths.empty()) return;
  state.context = context;
  state.paths = std::move(paths);
  if (state.drop_waiting) report(WEBKIT_WEB_VIEW(widget), state);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint, gpointer user) {
  auto& state = *static_cast<DropState*>(user);
  state.x = x;
  state.y = y;
  if (state.context == context && !state.paths.empty()) {
    report(WEBKIT_WEB_VIEW(widget), state);
  } else {
    state.paths.clear();
    state.drop_waiting = true;
  }
  return FALSE;  // the web view still handles the drop itself
}

void on_leave(GtkWidget*, GdkDragContext* context, guint, gpointer user) {
  auto& state = *static_cast<DropState*>(user);
  // GTK sends "drag-leave" just before "drag-drop" too, so only a drag that left for good
  // forgets its data (a later drag has another context).
  if (state.context != context) state.paths.clear();
}

}  // namespace

void install_drop_capture(WebKitWebView* view) {
  auto* state = new DropState();
  g_object_set_data_full(G_OBJECT(view), "albora-drop-state", state, [](gpointer p) { delete static_cast<DropState*>(p); });
  // Connected before the web view's own handlers, which run last.
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), state);
}

}  // namespace albora

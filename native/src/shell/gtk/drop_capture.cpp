#include "shell/gtk/drop_capture.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/drop_event.hpp"

namespace albora {
namespace {

// Lives as long as the web view, and longer while a drag object or a pending idle call still
// refers to it (each holds a shared pointer).
struct DropState {
  WebKitWebView* view = nullptr;  // cleared when the view goes
  DropTracker tracker;
  // Where this window keeps its number on a drag object (a drag may cross several windows).
  std::string id_key;
};
using SharedState = std::shared_ptr<DropState>;

void on_drag_object_gone(gpointer data, GObject*) {
  auto* holder = static_cast<std::pair<SharedState, DragId>*>(data);
  holder->first->tracker.ended(holder->second);
  delete holder;
}

// The drag's own number, given the first time the window sees its drag object. The object
// ends the drag when it goes.
DragId drag_id_of(const SharedState& state, GdkDragContext* context) {
  static DragId next_id = 1;  // the event thread's alone
  if (gpointer known = g_object_get_data(G_OBJECT(context), state->id_key.c_str())) {
    return *static_cast<DragId*>(known);
  }
  const DragId id = next_id++;
  g_object_set_data_full(G_OBJECT(context), state->id_key.c_str(), new DragId(id),
                         [](gpointer p) { delete static_cast<DragId*>(p); });
  g_object_weak_ref(G_OBJECT(context), on_drag_object_gone, new std::pair<SharedState, DragId>(state, id));
  return id;
}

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

void send(const DropState& state, const std::optional<DropReport>& report) {
  if (!report || !state.view) return;
  // The page expects physical pixels, like the pointer position of a platform drop event.
  const double scale = gtk_widget_get_scale_factor(GTK_WIDGET(state.view));
  const std::string script = drop_event_script(report->paths, report->x * scale, report->y * scale);
  webkit_web_view_evaluate_javascript(state.view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

SharedState& state_of(gpointer user) { return *static_cast<SharedState*>(user); }

void on_data_received(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint,
                      gpointer user) {
  auto& state = state_of(user);
  send(*state, state->tracker.data_received(drag_id_of(state, context), paths_of(data)));
}

gboolean on_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint, gpointer user) {
  auto& state = state_of(user);
  send(*state, state->tracker.dropped(drag_id_of(state, context), x, y));
  return FALSE;  // the web view still handles the drop itself
}

void on_leave(GtkWidget*, GdkDragContext* context, guint, gpointer user) {
  auto& state = state_of(user);
  state->tracker.left(drag_id_of(state, context));
  // GTK sends "drag-leave" just before "drag-drop" too, while handling the same event: only
  // a leave that no drop followed forgets the drag.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<SharedState*>(data))->tracker.leave_settled();
        return G_SOURCE_REMOVE;
      },
      new SharedState(state), [](gpointer data) { delete static_cast<SharedState*>(data); });
}

}  // namespace

void install_drop_capture(WebKitWebView* view) {
  auto* state = new SharedState(std::make_shared<DropState>());
  (*state)->view = view;
  (*state)->id_key = "albora-drag-id-" + std::to_string(reinterpret_cast<std::uintptr_t>(view));
  g_object_set_data_full(G_OBJECT(view), "albora-drop-state", state, [](gpointer p) {
    auto* shared = static_cast<SharedState*>(p);
    (*shared)->view = nullptr;
    delete shared;
  });
  // Connected before the web view's own handlers, which run last.
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data_received), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), state);
}

}  // namespace albora

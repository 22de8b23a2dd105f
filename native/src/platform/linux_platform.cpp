/*
 * Provides dialogs, opening and revealing files, fonts and screen colours on a GTK desktop.
 * Dialogs go through on_event_thread, which makes a caller wait for an answer that arrives later
 * in a signal handler. reveal does the opposite: it returns at once and hands a heap-allocated
 * request from callback to callback. set_parent supplies the window and the X11 flag that the
 * dialogs and the colour sampling read. Colours come from the desktop portal when it offers them,
 * else from the pointer on X11.
 */
#include "platform/linux_platform.hpp"

#include "platform/fontconfig_families.hpp"
#include "platform/gio_photo_editor.hpp"
#include "platform/portal_colour_picker.hpp"
#include "platform/x11_pointer_colour.hpp"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <functional>
#include <future>
#include <memory>

namespace albora {
namespace {

// Runs `work` on the event thread and waits for it. On the event thread itself it simply runs.
template <class T>
T on_event_thread(std::function<void(std::function<void(T)>)> work) {
  // The event thread must not wait on the future below, since it would block the very loop that
  // has to produce the answer. Either way `work` has to call its callback exactly once: without a
  // call the caller waits for ever, and a promise cannot be set twice.
  if (g_main_context_is_owner(g_main_context_default())) {
    std::optional<T> result;
    // A nested loop keeps events flowing while a dialog is open. The callback may refer to these
    // locals because this frame stays until the result is there.
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    work([&](T value) {
      result = std::move(value);
      g_main_loop_quit(loop);
    });
    // `work` may have answered before it returned, as open_url does. Quitting a loop that is not
    // yet running has no effect, so running it now would never end.
    if (!result) g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return std::move(*result);
  }
  struct Job {
    std::function<void(std::function<void(T)>)> work;
    std::promise<T> promise;
  };
  // Shared because the answer may come long after the posted call has returned: the callback holds
  // its own reference, which keeps the promise alive until the dialog is answered.
  auto job = std::make_shared<Job>(Job{std::move(work), {}});
  std::future<T> future = job->promise.get_future();
  auto* holder = new std::shared_ptr<Job>(job);
  // The null context is the default one, which the event thread runs. The destroy notify deletes
  // only the holder, not the job itself.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto job = *static_cast<std::shared_ptr<Job>*>(data);
        job->work([job](T value) { job->promise.set_value(std::move(value)); });
        return G_SOURCE_REMOVE;
      },
      holder, [](gpointer data) { delete static_cast<std::shared_ptr<Job>*>(data); });
  // Blocks the calling thread alone; the event thread goes on serving the window.
  return future.get();
}

// The new filter has a floating reference, which the chooser takes over when the filter is added,
// so callers do not free it.
GtkFileFilter* make_filter(const FileFilter& filter) {
  GtkFileFilter* f = gtk_file_filter_new();
  gtk_file_filter_set_name(f, filter.name.c_str());
  for (const auto& ext : filter.extensions) {
    // GTK patterns are case-sensitive: accept "x.ALBUM" as well as "x.album".
    std::string pattern = "*.";
    for (char c : ext) {
      // Each letter becomes a pair and other characters stay as they are: "jp2" gives
      // "*.[jJ][pP]2".
      if (g_ascii_isalpha(c)) {
        pattern += '[';
        pattern += g_ascii_tolower(c);
        pattern += g_ascii_toupper(c);
        pattern += ']';
      } else {
        pattern += c;
      }
    }
    gtk_file_filter_add_pattern(f, pattern.c_str());
  }
  return f;
}

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> out;
  GSList* files = gtk_file_chooser_get_files(chooser);
  for (GSList* it = files; it; it = it->next) {
    // A location without a local path gives null and is left out.
    if (char* path = g_file_get_path(G_FILE(it->data))) {
      out.emplace_back(path);
      g_free(path);
    }
  }
  // Both the list and the files in it belong to the caller.
  g_slist_free_full(files, g_object_unref);
  return out;
}

// `title` and `accept` are borrowed and must outlive the dialog's creation, which string literals
// do. `configure` runs on the event thread, before the dialog is shown.
struct ChooserSetup {
  const char* title;
  GtkFileChooserAction action;
  const char* accept;
  std::function<void(GtkFileChooser*)> configure;
};

// Shows a native chooser; answers the chosen paths (empty when cancelled).
std::vector<std::string> run_chooser(GtkWindow* parent, ChooserSetup setup) {
  return on_event_thread<std::vector<std::string>>([parent, setup](std::function<void(std::vector<std::string>)> done) {
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(setup.title, parent, setup.action, setup.accept, "_Cancel");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    setup.configure(GTK_FILE_CHOOSER(dialog));
    // A signal handler receives only a raw pointer, so the callback moves to the heap. The handler
    // deletes it and drops the dialog's reference, and must therefore run just once per dialog.
    auto* callback = new std::function<void(std::vector<std::string>)>(std::move(done));
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
                       auto* cb = static_cast<std::function<void(std::vector<std::string>)>*>(data);
                       std::vector<std::string> paths;
                       // Any other response, such as Cancel or closing the window, leaves the list
                       // empty.
                       if (response == GTK_RESPONSE_ACCEPT) paths = chosen_paths(GTK_FILE_CHOOSER(d));
                       (*cb)(std::move(paths));
                       delete cb;
                       g_object_unref(d);
                     }),
                     callback);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  });
}

// An empty list is how run_chooser reports a cancel; here it becomes none.
std::optional<std::string> first(std::vector<std::string> paths) {
  if (paths.empty()) return std::nullopt;
  return paths.front();
}

}  // namespace

std::optional<std::string> LinuxPlatform::save_dialog(const SaveDialogRequest& request) {
  return first(run_chooser(parent_, {"Save", GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", [request](GtkFileChooser* c) {
                                       // GTK itself asks before an existing file is chosen.
                                       gtk_file_chooser_set_do_overwrite_confirmation(c, TRUE);
                                       gtk_file_chooser_add_filter(c, make_filter(request.filter));
                                       if (request.folder) gtk_file_chooser_set_current_folder(c, request.folder->c_str());
                                       // Takes a bare file name to put in the name field; the
                                       // folder is set separately above.
                                       gtk_file_chooser_set_current_name(c, request.proposed_name.c_str());
                                     }}));
}

bool LinuxPlatform::confirm_replace(const std::string& path) {
  return on_event_thread<bool>([parent = parent_, path](std::function<void(bool)> done) {
    char* name = g_path_get_basename(path.c_str());
    // For "/photos/trip/Book.album" the name is "Book.album", the folder path "/photos/trip" and
    // the folder shown "trip".
    char* folder_path = g_path_get_dirname(path.c_str());
    char* folder = g_path_get_basename(folder_path);
    GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_NONE, "A file named “%s” already exists. Do you want to replace it?", name);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                             "The file already exists in “%s”. Replacing it will overwrite its contents.", folder);
    // The dialog has formatted its own copies of the texts by now.
    g_free(name);
    g_free(folder_path);
    g_free(folder);
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Replace", GTK_RESPONSE_ACCEPT, nullptr);
    // Enter keeps the file: replacing it is the choice that loses something.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    auto* callback = new std::function<void(bool)>(std::move(done));
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                       // Only the Replace button answers true; Escape or closing the dialog counts
                       // as keeping the file.
                       auto* cb = static_cast<std::function<void(bool)>*>(data);
                       (*cb)(response == GTK_RESPONSE_ACCEPT);
                       delete cb;
                       // GTK holds the reference to a top-level window, so it is destroyed here
                       // and not unreferenced as the native chooser is.
                       gtk_widget_destroy(GTK_WIDGET(d));
                     }),
                     callback);
    gtk_widget_show(dialog);
  });
}

std::optional<std::string> LinuxPlatform::open_dialog(const OpenDialogRequest& request) {
  return first(run_chooser(parent_, {"Open", GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", [request](GtkFileChooser* c) {
                                       gtk_file_chooser_set_select_multiple(c, FALSE);
                                       gtk_file_chooser_add_filter(c, make_filter(request.filter));
                                     }}));
}

std::vector<std::string> LinuxPlatform::pick_files(const PickFilesRequest& request) {
  return run_chooser(parent_, {"Add photos", GTK_FILE_CHOOSER_ACTION_OPEN, "_Add", [request](GtkFileChooser* c) {
                                 // The one chooser that allows several files, which is why its
                                 // whole list is returned.
                                 gtk_file_chooser_set_select_multiple(c, TRUE);
                                 for (const auto& f : request.filters) gtk_file_chooser_add_filter(c, make_filter(f));
                               }});
}

std::optional<std::string> LinuxPlatform::choose_folder(const FolderDialogRequest& request) {
  return first(run_chooser(parent_, {"Choose folder", GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select",
                                     [request](GtkFileChooser* c) {
                                       if (!request.start_hint) return;
                                       // A file's hint means its folder.
                                       std::string folder = *request.start_hint;
                                       // "/photos/a.jpg" becomes "/photos", and so does
                                       // "/photos/new" when no such folder exists.
                                       if (!g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) {
                                         char* parent = g_path_get_dirname(folder.c_str());
                                         folder = parent;
                                         g_free(parent);
                                       }
                                       // The parent may be missing too; then the chooser starts
                                       // where GTK puts it.
                                       if (g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
                                         gtk_file_chooser_set_current_folder(c, folder.c_str());
                                     }}));
}

PlatformError LinuxPlatform::open_url(const std::string& url) {
  return on_event_thread<PlatformError>([url](std::function<void(PlatformError)> done) {
    GError* error = nullptr;
    // The answer is given before this function returns, so on the event thread no nested loop is
    // run.
    if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
      done(std::nullopt);
    } else {
      std::string text = error->message;
      g_error_free(error);
      done(text);
    }
  });
}

namespace {

// One reveal in flight: the file's address for the file manager, its folder for the fallback.
struct RevealRequest {
  std::string uri;
  std::string folder_uri;
};

void open_folder_instead(RevealRequest* request) {
  g_app_info_launch_default_for_uri_async(
      request->folder_uri.c_str(), nullptr, nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        auto* request = static_cast<RevealRequest*>(data);
        GError* error = nullptr;
        // reveal has long returned by now, so a failure can only be logged.
        if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
          g_warning("could not open %s: %s", request->folder_uri.c_str(), error->message);
          g_error_free(error);
        }
        // The fallback is the last step, so the request ends here whether or not the folder
        // opened.
        delete request;
      },
      request);
}

void show_items(GDBusConnection* bus, RevealRequest* request) {
  // The "^as" format reads strings up to the null and copies them, so a local array is enough
  // although the call finishes later.
  const char* uris[] = {request->uri.c_str(), nullptr};
  g_dbus_connection_call(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* request = static_cast<RevealRequest*>(data);
        // The error is not asked for, because every failure leads to the same fallback.
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (reply) {
          g_variant_unref(reply);
          delete request;
        } else {
          // Ownership of the request passes on, so it must not be deleted in this branch.
          open_folder_instead(request);
        }
      },
      request);
}

}  // namespace

// Asynchronous from start to end: the command runs on the event thread, and a file manager
// that is slow to answer (or a bus that is slow to connect) must not freeze the window.
// The file manager's own "show this item" first; without one, the containing folder opens.
PlatformError LinuxPlatform::reveal(const std::string& path) {
  GError* error = nullptr;
  char* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  // A relative path, for one, has no file address. This is the only failure the caller hears of;
  // what goes wrong later is logged or leads to the fallback.
  if (!uri) {
    std::string text = error->message;
    g_error_free(error);
    return text;
  }
  char* folder = g_path_get_dirname(path.c_str());
  char* folder_uri = g_filename_to_uri(folder, nullptr, nullptr);
  // The request copies the strings, so they can be freed below. It belongs to the pending
  // callback: the reply to show_items deletes it on success, else the callback of
  // open_folder_instead does.
  auto* request = new RevealRequest{uri, folder_uri ? folder_uri : uri};
  g_free(folder);
  g_free(folder_uri);
  g_free(uri);
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        auto* request = static_cast<RevealRequest*>(data);
        GDBusConnection* bus = g_bus_get_finish(result, nullptr);
        if (!bus) {
          open_folder_instead(request);
          return;
        }
        show_items(bus, request);
        // The call that has just started keeps its own reference to the connection.
        g_object_unref(bus);
      },
      request);
  return std::nullopt;
}

std::optional<PhotoEditor> LinuxPlatform::find_photo_editor(const std::string& path) { return gio_find_photo_editor(path); }

PlatformError LinuxPlatform::open_in_editor(const PhotoEditor& editor, const std::string& path) {
  return gio_open_in_editor(editor, path);
}

void LinuxPlatform::set_parent(GtkWindow* parent) {
  parent_ = parent;
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  // Decided by the display in use and not by the build: a program built with X11 support may run
  // on Wayland.
  on_x11_ = display && GDK_IS_X11_DISPLAY(display);
#endif
}

// The portal's name for our window, "x11:<xid>", read on the event thread once the window is
// on screen; empty where there is none.
std::string LinuxPlatform::parent_handle() {
#ifdef GDK_WINDOWING_X11
  if (!on_x11_ || !parent_) return {};
  GtkWindow* parent = parent_;
  return on_event_thread<std::string>([parent](std::function<void(std::string)> done) {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(parent));
    // A window that is not realised yet has no GdkWindow, and the handle is then empty.
    if (!window || !GDK_IS_X11_WINDOW(window)) return done({});
    char handle[32];
    // The id is written in hexadecimal without a prefix: 0x3a00007 gives "x11:3a00007". Even 16
    // digits fit, as 4 + 16 + 1 = 21 of the 32 bytes.
    g_snprintf(handle, sizeof handle, "x11:%lx", static_cast<unsigned long>(gdk_x11_window_get_xid(window)));
    done(handle);
  });
#else
  return {};
#endif
}

std::vector<std::string> LinuxPlatform::font_families() { return installed_font_families(); }

namespace {

// Returns a reference the caller must release, or null without a session bus, which callers treat
// like a missing portal.
GDBusConnection* session_bus() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) g_error_free(error);
  return bus;
}

}  // namespace

// Asked again each time: a portal may start (or stop) while the program runs.
ColourSampler LinuxPlatform::colour_sampler() {
  // The order of choice must match sample_screen_colour, or the kind announced here would differ
  // from the one used there.
  if (GDBusConnection* bus = session_bus()) {
    const bool portal = portal_offers_pick_color(bus);
    g_object_unref(bus);
    if (portal) return ColourSampler::System;
  }
  return on_x11_ ? ColourSampler::Pointer : ColourSampler::Unavailable;
}

ColourSample LinuxPlatform::sample_screen_colour() {
  if (GDBusConnection* bus = session_bus()) {
    // Asked anew and not taken from an earlier colour_sampler call, whose answer may be out of
    // date.
    const bool portal = portal_offers_pick_color(bus);
    ColourSample sample;
    // portal_pick_ is handed over so that cancel_screen_colour_sample can reach this pick while it
    // is under way.
    if (portal) sample = portal_pick_color(bus, parent_handle(), {}, &portal_pick_);
    g_object_unref(bus);
    // Once the portal offers the pick, its answer is final even without a colour; going on would
    // read the pointer after a pick that was cancelled.
    if (portal) return sample;
  }
  if (on_x11_) return x11_pointer_colour();
  return {std::nullopt, kColourSamplerUnavailableText};
}

// Reaches only a pick made through the portal, since x11_pointer_colour is not given this handle.
void LinuxPlatform::cancel_screen_colour_sample() { portal_pick_.cancel(); }

}  // namespace albora

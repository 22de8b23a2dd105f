/*
 * Finds a desktop application to edit a photo and starts it. gio_find_photo_editor derives the
 * content type, gathers the recommended applications and the exported Flatpak entries that declare
 * it, and gives plain descriptions of them to choose_photo_editor, which answers with an index.
 * The result holds a text handle and not a live GIO object; gio_open_in_editor looks the
 * application up again from it, and so reports an error when the entry has gone in the meantime.
 */
#include "platform/gio_photo_editor.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>
#include <set>
#include <vector>

#include "platform/photo_editor_choice.hpp"

namespace albora {
namespace {

// Lets AppInfoPtr own exactly one reference, released on every way out of a scope.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfoPtr = std::unique_ptr<GAppInfo, GObjectUnref>;

std::string text_or_empty(const char* text) { return text ? text : ""; }

// By the name first; a name that says nothing (no extension) is sniffed from the file.
std::string content_type_of(const std::string& path) {
  gboolean uncertain = FALSE;
  // Without data the guess rests on the name alone.
  gchar* guessed = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
  std::string type = text_or_empty(guessed);
  g_free(guessed);
  if (!uncertain) return type;
  GFile* file = g_file_new_for_path(path.c_str());
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  // When the file cannot be queried, the guess from the name stands.
  if (info) {
    if (const char* sniffed = g_file_info_get_content_type(info)) type = sniffed;
    g_object_unref(info);
  }
  g_object_unref(file);
  return type;
}

std::string desktop_string(GAppInfo* app, const char* key) {
  // A GAppInfo need not come from a desktop file, and the cast below is valid only for one that
  // does.
  if (!G_IS_DESKTOP_APP_INFO(app)) return "";
  gchar* value = g_desktop_app_info_get_string(G_DESKTOP_APP_INFO(app), key);
  std::string out = text_or_empty(value);
  g_free(value);
  return out;
}

// Compares whole entries of the semicolon list, so "image/jp" does not match "image/jpeg". In
// "image/png;image/jpeg;" the first separator is at 9, so the second entry runs from 10 up to 20.
// A last entry without a separator ends at the end of the list.
bool declares_type(GAppInfo* app, const std::string& type) {
  const std::string list = desktop_string(app, "MimeType");
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    if (list.compare(start, end - start, type) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Folders where Flatpak exports the entries of installed applications. A session started
// without Flatpak's profile script does not have them among its data folders.
std::vector<std::string> flatpak_export_folders() {
  return {std::string(g_get_user_data_dir()) + "/flatpak/exports/share/applications",
          "/var/lib/flatpak/exports/share/applications"};
}

void add_flatpak_apps(const std::string& type, std::vector<AppInfoPtr>& apps, std::set<std::string>& seen) {
  for (const auto& folder : flatpak_export_folders()) {
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (!dir) continue;
    while (const char* name = g_dir_read_name(dir)) {
      // An entry's file name serves as its id here, so an application already recommended is not
      // added twice. The user's folder is read first and wins over the system-wide one for the
      // same name.
      if (!g_str_has_suffix(name, ".desktop") || seen.count(name)) continue;
      const std::string file = folder + "/" + name;
      GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.c_str());
      if (!info) continue;
      // The pointer takes over the new reference, so the skip below releases it.
      AppInfoPtr app(G_APP_INFO(info));
      if (!g_app_info_should_show(app.get()) || !declares_type(app.get(), type)) continue;
      // Marked only once accepted: an entry passed over in the user's folder does not hide a
      // usable one of the same name in the system folder.
      seen.insert(name);
      apps.push_back(std::move(app));
    }
    g_dir_close(dir);
  }
}

// The entry's id for apps the desktop lists, its file for exported Flatpak entries.
std::string handle_of(GAppInfo* app) {
  if (const char* id = g_app_info_get_id(app)) return id;
  if (G_IS_DESKTOP_APP_INFO(app)) return text_or_empty(g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(app)));
  return "";
}

// The inverse of handle_of: a handle that starts with "/" is an entry's file, anything else an id
// to look up on the desktop. Null when the entry cannot be loaded.
AppInfoPtr app_of(const std::string& handle) {
  GDesktopAppInfo* info = handle.starts_with("/") ? g_desktop_app_info_new_from_filename(handle.c_str())
                                                  : g_desktop_app_info_new(handle.c_str());
  return AppInfoPtr(info ? G_APP_INFO(info) : nullptr);
}

}  // namespace

std::optional<PhotoEditor> gio_find_photo_editor(const std::string& path) {
  const std::string type = content_type_of(path);
  if (type.empty()) return std::nullopt;
  std::vector<AppInfoPtr> apps;
  std::set<std::string> seen;
  GList* recommended = g_app_info_get_recommended_for_type(type.c_str());
  for (GList* item = recommended; item; item = item->next) {
    auto* app = static_cast<GAppInfo*>(item->data);
    if (const char* id = g_app_info_get_id(app)) seen.insert(id);
    // The list gives up its references below, so each application that is kept needs one of its
    // own.
    apps.emplace_back(G_APP_INFO(g_object_ref(app)));
  }
  g_list_free_full(recommended, g_object_unref);
  add_flatpak_apps(type, apps, seen);

  // candidates[i] must describe apps[i], because the chosen index is used on both. Anything to be
  // left out has to be dropped before this loop.
  std::vector<EditorCandidate> candidates;
  for (const auto& app : apps) {
    candidates.push_back({handle_of(app.get()), text_or_empty(g_app_info_get_executable(app.get())),
                          desktop_string(app.get(), "Categories")});
  }
  const auto chosen = choose_photo_editor(candidates);
  if (!chosen) return std::nullopt;
  GAppInfo* app = apps[*chosen].get();
  return PhotoEditor{candidates[*chosen].id, text_or_empty(g_app_info_get_name(app))};
}

PlatformError gio_open_in_editor(const PhotoEditor& editor, const std::string& path) {
  AppInfoPtr app = app_of(editor.id);
  if (!app) return "No photo editor was found on this computer";
  GFile* file = g_file_new_for_path(path.c_str());
  // A list of one node on the stack: nothing to free but the file, which has to live until the
  // launch call returns.
  GList files{file, nullptr, nullptr};
  GError* error = nullptr;
  const gboolean started = g_app_info_launch(app.get(), &files, nullptr, &error);
  g_object_unref(file);
  if (started) return std::nullopt;
  // The message belongs to the error, so it is copied before the error is cleared.
  std::string text = error ? error->message : "the photo editor could not be started";
  g_clear_error(&error);
  return text;
}

}  // namespace albora

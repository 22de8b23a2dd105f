/*
 * Finds the application by name alone, walking the given folder and at most one level below it.
 * The visitor passed to each_name records a match in a captured variable and answers true to end
 * the walk.
 */
#include "intake/editing/photoshop_lookup.hpp"

#include <dirent.h>

#include <functional>
#include <string_view>

#include "shell/utf8.hpp"

namespace albora {
namespace {

constexpr std::string_view kPrefix = "Adobe Photoshop";

bool names_photoshop(std::string_view name) { return name.size() >= kPrefix.size() && name.starts_with(kPrefix); }

bool is_bundle(std::string_view name) { return name.ends_with(".app"); }

// Calls `visit` with each readable UTF-8 name until it answers true. False when the folder
// cannot be listed.
bool each_name(const std::string& folder, const std::function<bool(std::string_view)>& visit) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir)) {
    // Points into the directory entry, which the next readdir may overwrite, so visitors must copy
    // a name they keep.
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !is_valid_utf8(name)) continue;
    if (visit(name)) break;
  }
  ::closedir(dir);
  return true;
}

}  // namespace

std::optional<std::string> find_photoshop(const std::string& applications_folder) {
  std::optional<std::string> found;
  each_name(applications_folder, [&](std::string_view name) {
    if (!names_photoshop(name)) return false;
    const std::string entry = applications_folder + "/" + std::string(name);
    if (is_bundle(name)) {
      found = entry;
      return true;
    }
    each_name(entry, [&](std::string_view inner) {
      if (!names_photoshop(inner) || !is_bundle(inner)) return false;
      found = entry + "/" + std::string(inner);
      return true;
    });
    // A matching folder without a bundle inside, or one that cannot be listed, leaves found empty,
    // and the outer walk goes on to the next name.
    return found.has_value();
  });
  return found;
}

}  // namespace albora

/*
 * Lists a folder's photos by filtering cheaply on the name first and opening only the files that
 * remain to check their content. Names are gathered in directory order, sorted, and then joined
 * with the folder; the command turns those paths into reply records.
 */
#include "documents/relinking/photo_folder.hpp"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "intake/files/photo_extensions.hpp"
#include "intake/files/pick_photos.hpp"
#include "shell/args.hpp"
#include "shell/photo_file.hpp"
#include "shell/system_error.hpp"

namespace albora {

bool is_photo_file_name(std::string_view name) {
  const auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string ext(name.substr(dot + 1));
  // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
  // from 0x80 up can be as plain char.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kPhotoExtensions.begin(), kPhotoExtensions.end(), ext) != kPhotoExtensions.end();
}

std::vector<std::string> photo_files_in(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) throw CommandError{last_system_error_text()};
  const std::string prefix = folder.ends_with("/") ? folder : folder + "/";
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!is_photo_file_name(name)) continue;
    // A file that cannot be opened or fails the content check is skipped, so one bad entry does
    // not fail the listing.
    try {
      (void)open_photo_file(prefix + std::string(name));  // a regular file that is a photo by content
    } catch (const CommandError&) {
      continue;
    }
    // Copied, because the next readdir may overwrite d_name.
    names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  std::vector<std::string> paths;
  paths.reserve(names.size());
  for (const auto& name : names) paths.push_back(prefix + name);
  return paths;
}

Reply list_photo_files(const Call& call, Services&) {
  return picked_file_records(photo_files_in(arg_string(call, "folder")));
}

void register_photo_folder_commands(CommandTable& table) { table.add("list_photo_files", Mode::Task, list_photo_files); }

}  // namespace albora

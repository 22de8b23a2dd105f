// Listing a folder's photo files, so that relinking can look for moved originals by name in
// the folders where other originals were found:
//   list_photo_files {folder} -> [{path, name, size}] sorted by name   (task)
#pragma once

#include <string>
#include <vector>

#include "shell/dispatcher.hpp"

namespace albora {

// Whether the name ends with an extension of a photo the program reads (any case).
bool is_photo_file_name(std::string_view name);

// Paths of the folder's photo files (regular files with a photo's name and a photo's leading
// bytes, symbolic links followed; no sub-folders),
// sorted by name. Throws CommandError with the system's text when the folder cannot be read.
std::vector<std::string> photo_files_in(const std::string& folder);

Reply list_photo_files(const Call& call, Services& services);

void register_photo_folder_commands(CommandTable& table);

}  // namespace albora

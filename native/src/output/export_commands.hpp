// The export folder commands: the interface picks a folder once per export, then sends bare
// file names and bytes; the folder itself never leaves the native half.
//   begin_image_export {startHint}      -> true (folder chosen) / false (cancelled)   (task)
//   export_conflicts {names}            -> the names already taken in the folder       (inline)
//   write_image_file (bytes; x-filename, x-overwrite) -> null                           (task)
//   write_print_jpeg (RGBA pixels; x-filename, x-overwrite and the encode_print_jpeg
//                     headers) -> null: encoded and written here, the JPEG never travels (task)
//   end_image_export                    -> null                                         (inline)
//   show_in_explorer {path}             -> null; reveals the file in the file manager   (inline)
#pragma once

#include <optional>
#include <string>

#include "shell/dispatcher.hpp"

namespace albora {

// Where the folder dialog opens for a start hint: the hint itself when it is a folder, else
// its parent folder; none when that folder does not exist or its path is not valid UTF-8.
std::optional<std::string> export_start_folder(const std::optional<std::string>& hint);

// Where one exported file goes: the chosen folder, the file's normal name and whether it
// replaces an existing file. Throws CommandError for a missing folder or a bad name.
struct ExportTarget {
  std::string folder;
  std::string name;
  bool overwrite = true;
};
ExportTarget export_target(const Call& call, Services& services);

Reply begin_image_export(const Call& call, Services& services);
Reply export_conflicts(const Call& call, Services& services);
Reply write_image_file(const Call& call, Services& services);
Reply write_print_jpeg(const Call& call, Services& services);
Reply end_image_export(const Call& call, Services& services);
Reply show_in_explorer(const Call& call, Services& services);

void register_export_commands(CommandTable& table);

}  // namespace albora

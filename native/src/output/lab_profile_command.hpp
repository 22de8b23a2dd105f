// The export dialog's output profile: the user picks a lab's `.icc`/`.icm` file in the desktop's
// file chooser and the native half reads and checks it, so the page never reads the file.
//   choose_lab_profile {} -> null (cancelled) | {path, description} (usable)
//                          | {path, refused}: the text the dialog shows                  (task)
// The print run reads the chosen path again when it begins (begin_print_run {labProfile}).
#pragma once

#include <string>

#include "shell/dispatcher.hpp"

namespace albora {

// What a lab profile's path must look like wherever the page names one: absolute, ending in
// .icc or .icm (any case).
bool is_lab_profile_path(const std::string& path);

Reply choose_lab_profile(const Call& call, Services& services);

void register_lab_profile_command(CommandTable& table);

}  // namespace albora

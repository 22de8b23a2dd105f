// `pick_photos`: the native multi-file dialog for photos, answered as {path, name, size}
// records in the dialog's order.
#pragma once

#include <string>
#include <vector>

#include "shell/dispatcher.hpp"

namespace albora {

// Records for chosen paths: names that are no normal file name, or paths that are not valid
// UTF-8 (they could not travel as text), are left out; an unreadable size is 0.
Json picked_file_records(const std::vector<std::string>& paths);

void register_pick_photos_command(CommandTable& table);

}  // namespace albora

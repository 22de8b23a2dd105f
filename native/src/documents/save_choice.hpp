// Which file a save goes to: the save dialog's answer with the project extension completed,
// so the open dialog's filter shows the file later.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace albora {

// `path` ending in ".album" (any case) as it is; otherwise with ".album" added ("Trip" ->
// "Trip.album", "Trip." -> "Trip.album", "Trip.v2" -> "Trip.v2.album"). A path without a
// last component stays as it is.
std::string with_project_extension(std::string_view path);

// Shows the save dialog proposing `proposed`. A name the extension was added to is asked
// about again when that file exists: replace it, or choose again in the same folder. None
// when the user cancelled.
std::optional<std::string> choose_save_path(Platform& platform, const FileFilter& filter, const std::string& proposed);

}  // namespace albora

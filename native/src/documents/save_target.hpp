// Where a save really lands and the temporary file that stands in for it until the end.
#pragma once

#include <optional>
#include <string>

#include "shell/unique_fd.hpp"

namespace albora {

struct TempFile {
  UniqueFd fd;
  std::string path;
};

// The file a save to `chosen` replaces: a symbolic link is followed, so saving through a
// link updates the file it points to and keeps the link. Throws CommandError with the
// system's text when the target cannot be written (a folder, a read-only file).
std::string resolve_save_target(const std::string& chosen);

// A new, empty file beside `target`, with the permissions of the file it will replace (a
// private 0600 project stays private), or read and write for everyone less the process's
// file-creation mask when there is none yet. The finished file keeps this mode.
TempFile create_temp_beside(const std::string& target);

// Makes the temporary file's bytes durable and moves it over the target. On failure the
// temporary file is removed, the target is untouched, and the system's text is returned.
std::optional<std::string> publish_temp(UniqueFd fd, const std::string& temp_path, const std::string& target);

}  // namespace albora

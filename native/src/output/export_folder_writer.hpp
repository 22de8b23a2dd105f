// Writing one exported image into the export folder without ever losing a good file:
// the bytes go to a temporary file in the folder first, which then replaces the target
// (replace) or takes the first free keep-both name, claimed exclusively so that another
// writer cannot slip in between the check and the write. A symbolic link planted at the
// target name is replaced as an entry, never followed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/command.hpp"

namespace albora {

// Keep-both names tried before giving up: "name (2)" … "name (kKeepBothLimit)".
inline constexpr unsigned kKeepBothLimit = 9999;

// Whether an entry (a file, a folder, a link, even a dangling one) has this name in `folder`.
bool folder_has_entry(const std::string& folder, const std::string& name);

// Writes `bytes` as `name` (already reduced to a normal name) into `folder`; answers the name
// the file got. Throws CommandError with the system's text; the folder then holds what it
// held before.
std::string write_into_folder(const std::string& folder, const std::string& name, const Bytes& bytes, bool overwrite);

}  // namespace albora

// Plain file look-ups for the interface:
//   read_file_bytes {path}   -> the whole file as bytes            (task; photos only, by their
//                                                                   content: shell/photo_file.hpp)
//   file_versions {paths}    -> [{path, size, modified_ms}]        (task)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/dispatcher.hpp"

namespace albora {

struct FileVersion {
  std::string path;
  std::uint64_t size = 0;
  std::uint64_t modified_ms = 0;
};

// Size and modification time of each path, in the given order. Paths that are not photos
// (shell/photo_file.hpp), or whose modification time lies before 1970, are left out.
std::vector<FileVersion> file_versions_of(const std::vector<std::string>& paths);

Reply read_file_bytes(const Call& call, Services& services);
Reply file_versions(const Call& call, Services& services);

void register_file_commands(CommandTable& table);

}  // namespace albora

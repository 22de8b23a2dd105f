// The files the page may have by path: photos, told by their leading bytes, nothing else.
// A project file from elsewhere can name any path as a photo's original (~/.ssh/id_rsa); the
// commands that hand a file's bytes or facts to the page, or copy it into a saved project,
// open it through here, and the check is made on the descriptor that is then read, so a file
// swapped in after the check is never what gets served.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/regular_file.hpp"

namespace albora {

inline constexpr std::string_view kNotAPhotoText = "The file is not a photo";

// True when the open file begins like a photo of a supported format. Reads a few bytes at its
// start without moving its position.
bool starts_like_a_photo(int fd);

// The file opened for reading when it is a regular file (links followed) whose content is a
// photo. Throws CommandError: the system's text (missing, no permission, a folder), the
// regular-file texts (a device, a FIFO, too large), or kNotAPhotoText.
OpenedRegularFile open_photo_file(const std::string& path, std::uint64_t max_bytes = kMaxReadFileBytes);

// The whole photo file, with the same checks and failures.
Bytes read_photo_file(const std::string& path, std::uint64_t max_bytes = kMaxReadFileBytes);

}  // namespace albora

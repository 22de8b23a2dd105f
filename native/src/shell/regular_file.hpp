// Reading a whole file that the page or a project names: only regular files (after following
// links), opened without blocking and bounded in size, so a device (/dev/zero), a FIFO or a
// huge file named like a photo ends with an error text instead of a stalled thread or an
// exhausted memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/command.hpp"
#include "shell/unique_fd.hpp"

namespace albora {

// Header-only texts and bound, shared with the rendition cache's own reader.
inline constexpr std::string_view kNotRegularFileText = "The path is not a regular file";
inline constexpr std::string_view kFileTooLargeText = "The file is too large to be read as a photo";
inline constexpr std::uint64_t kMaxReadFileBytes = std::uint64_t{2} << 30;

struct OpenedRegularFile {
  UniqueFd fd;
  std::uint64_t size = 0;  // as fstat reported it when opened
};

// The file opened for reading, after the same checks as below (a regular file within
// `max_bytes`). Throws CommandError with the same texts.
OpenedRegularFile open_regular_file(const std::string& path, std::uint64_t max_bytes = kMaxReadFileBytes);

// The whole file. Throws CommandError with the system's text (a folder: "Is a directory"),
// kNotRegularFileText, or kFileTooLargeText when it holds more than `max_bytes`.
Bytes read_regular_file(const std::string& path, std::uint64_t max_bytes = kMaxReadFileBytes);

// The rest of a file opened as above, from its current position.
Bytes read_opened_file(OpenedRegularFile file, std::uint64_t max_bytes = kMaxReadFileBytes);

}  // namespace albora

// Whole-buffer reads and writes on a descriptor: continue after short transfers, retry
// interrupted ones. Failures carry the texts the interface shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shell/command.hpp"

namespace albora {

// Empty on success; else "failed to write whole buffer" (no progress) or the system's text.
std::optional<std::string> write_all(int fd, const std::uint8_t* data, std::size_t size);

// Copies exactly `len` bytes from `from` (at its position) to `to`, in the kernel where it can.
// Empty on success; else "The file ended before its expected size" or the system's text.
std::optional<std::string> copy_exact(int from, int to, std::uint64_t len);

// Exactly `len` bytes from the current position. The buffer grows with what really arrives,
// so a huge `len` near the end of a small file fails without reserving `len` bytes first.
// Throws CommandError "failed to fill whole buffer" when the file ends first, or the system's
// text; the position has then advanced by what was read.
Bytes read_exact(int fd, std::uint64_t len);

}  // namespace albora

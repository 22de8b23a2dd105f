// Byte buffers that cross between the application and its web process in sealed memfds.
// The sender writes the bytes and seals the file against writing, growing and shrinking;
// the receiver takes the file only when those seals are in place and its size is the one
// announced, so neither side can change or cut the bytes under the other's feet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/unique_fd.hpp"

namespace albora {

// A memfd holding a copy of `size` bytes, sealed. Empty (with `error` set) on failure.
struct SealedFile {
  UniqueFd fd;
  std::string error;
  int error_number = 0;  // the system's error, when that was the failure
  std::uint64_t size = 0;
};
SealedFile seal_bytes(const void* data, std::size_t size);

// A sealed memfd holding what is left of the open file `source` (read to its end), copied
// by the kernel from the file's cache straight into the memfd's pages: no buffer of ours in
// between. Fails (`error` set) past `max_bytes`, with `too_large_text`.
SealedFile seal_file_contents(int source, std::uint64_t max_bytes, const std::string& too_large_text);

// Why `fd` is not a sealed memory file of exactly `size` bytes, or none when it is.
std::optional<std::string> sealed_file_problem(int fd, std::uint64_t size);

// Reads a checked sealed file of `size` bytes into `dest`. Throws std::runtime_error on a
// failed read (a file that passed sealed_file_problem cannot end early).
void read_sealed_into(int fd, void* dest, std::size_t size);
// The same into a new vector.
std::vector<std::uint8_t> read_sealed(int fd, std::size_t size);

}  // namespace albora

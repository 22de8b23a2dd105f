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
};
SealedFile seal_bytes(const void* data, std::size_t size);

// Why `fd` is not a sealed memory file of exactly `size` bytes, or none when it is.
std::optional<std::string> sealed_file_problem(int fd, std::uint64_t size);

// The bytes of a checked sealed file, read into memory. Throws std::runtime_error on a
// failed read (a file that passed sealed_file_problem cannot end early).
std::vector<std::uint8_t> read_sealed(int fd, std::size_t size);

// A private, writable mapping of a checked sealed file: the page may write into the buffer
// it is given without touching the file. Unmapped when dropped unless released.
class SealedMapping {
 public:
  SealedMapping() = default;
  SealedMapping(SealedMapping&& other) noexcept;
  SealedMapping& operator=(SealedMapping&& other) noexcept;
  SealedMapping(const SealedMapping&) = delete;
  SealedMapping& operator=(const SealedMapping&) = delete;
  ~SealedMapping();

  // Maps the file; an empty mapping with `error` set on failure.
  static SealedMapping map(int fd, std::size_t size, std::string& error);
  // Undoes a mapping given away with release().
  static void unmap(void* data, std::size_t size);

  void* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Gives the mapping away (to a buffer whose release callback calls unmap).
  void* release();

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace albora

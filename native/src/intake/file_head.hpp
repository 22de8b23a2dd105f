// The first bytes of a photo file and its modification time: what the header readers look at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace albora::intake {

struct FileHead {
  std::vector<std::uint8_t> bytes;  // at most the bytes asked for; fewer from a short file
  std::int64_t modified_ms = 0;
};

// Enough for any camera's APP1 segment, and the frame header after it, at a JPEG's start.
constexpr std::size_t kPhotoHeadBytes = 256 * 1024;

// Nothing when the path is not a regular file that can be opened.
std::optional<FileHead> read_file_head(const std::string& path, std::size_t max_bytes = kPhotoHeadBytes);

// Up to `max_bytes` from `offset` on; empty when nothing can be read there.
std::vector<std::uint8_t> read_file_at(const std::string& path, std::uint64_t offset, std::size_t max_bytes);

}  // namespace albora::intake

/*
 * Reads a bounded stretch of a regular file, either its start together with the modification time
 * or a piece at an offset. Both functions check the descriptor they have already opened, so the
 * check and the reads concern the same file even if the path changes meanwhile.
 */
#include "intake/file_head.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace albora::intake {

std::optional<FileHead> read_file_head(const std::string& path, std::size_t max_bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  FileHead head;
  // 2 s and 345,678,901 ns give 2345 ms.
  head.modified_ms = std::int64_t{info.st_mtim.tv_sec} * 1000 + info.st_mtim.tv_nsec / 1'000'000;
  head.bytes.resize(max_bytes);
  std::size_t filled = 0;
  while (filled < head.bytes.size()) {
    const ssize_t n = ::read(fd, head.bytes.data() + filled, head.bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    // End of file and a read error both stop here, and the bytes read so far are kept.
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  head.bytes.resize(filled);
  return head;
}

std::vector<std::uint8_t> read_file_at(const std::string& path, std::uint64_t offset, std::size_t max_bytes) {
  std::vector<std::uint8_t> bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  struct stat info {};
  // An offset at or past the end leaves the result empty, before any buffer is allocated.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && offset < static_cast<std::uint64_t>(info.st_size)) {
    bytes.resize(max_bytes);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
      const ssize_t n = ::pread(fd, bytes.data() + filled, bytes.size() - filled, static_cast<off_t>(offset + filled));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      filled += static_cast<std::size_t>(n);
    }
    bytes.resize(filled);
  }
  ::close(fd);
  return bytes;
}

}  // namespace albora::intake

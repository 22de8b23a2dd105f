#include "documents/file_io.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>
#include <cerrno>

#include "shell/system_error.hpp"

namespace albora {
namespace {

// Reads are done in pieces of at most this size; memory grows a piece at a time.
constexpr std::uint64_t kReadStep = std::uint64_t{64} << 20;
// Growth beyond what the file promised starts small and doubles.
constexpr std::uint64_t kFirstGrowth = std::uint64_t{64} << 10;

// What the file still holds past the current position, when the file system can tell.
std::uint64_t bytes_left_hint(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  const off_t pos = ::lseek(fd, 0, SEEK_CUR);
  if (pos < 0 || pos >= st.st_size) return 0;
  return static_cast<std::uint64_t>(st.st_size - pos);
}

}  // namespace

std::optional<std::string> write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_system_error_text();
    }
    if (n == 0) return std::string("failed to write whole buffer");
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

std::optional<std::string> copy_exact(int from, int to, std::uint64_t len) {
  constexpr std::uint64_t kStep = std::uint64_t{64} << 20;
  // In the kernel first: no bytes pass through this process.
  bool in_kernel = true;
  while (len > 0 && in_kernel) {
    const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, static_cast<std::size_t>(std::min(len, kStep)), 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Not between these two files (other file systems, an old kernel): copy by hand below.
      if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
        in_kernel = false;
        break;
      }
      return last_system_error_text();
    }
    if (n == 0) return std::string("The file ended before its expected size");
    len -= static_cast<std::uint64_t>(n);
  }
  std::vector<std::uint8_t> buffer;
  if (len > 0) buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(len, std::uint64_t{1} << 20)));
  while (len > 0) {
    const ssize_t n = ::read(from, buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(len, buffer.size())));
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_system_error_text();
    }
    if (n == 0) return std::string("The file ended before its expected size");
    if (auto error = write_all(to, buffer.data(), static_cast<std::size_t>(n))) return error;
    len -= static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

Bytes read_exact(int fd, std::uint64_t len) {
  Bytes out;
  // Reserve what the file can give (never more than asked), then grow step by step if it
  // turns out to be longer (a file that grows while being read, or a pipe).
  out.resize(static_cast<std::size_t>(std::min({len, bytes_left_hint(fd), kReadStep})));
  std::uint64_t filled = 0;
  while (filled < len) {
    if (filled == out.size()) {
      const std::uint64_t grow = std::clamp<std::uint64_t>(out.size(), kFirstGrowth, kReadStep);
      out.resize(static_cast<std::size_t>(std::min(len, filled + grow)));
    }
    const ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw CommandError{last_system_error_text()};
    }
    if (n == 0) throw CommandError{"failed to fill whole buffer"};
    filled += static_cast<std::uint64_t>(n);
  }
  return out;
}

}  // namespace albora

#include "shell/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <cerrno>

#include "shell/system_error.hpp"
#include "shell/unique_fd.hpp"

namespace albora {

OpenedRegularFile open_regular_file(const std::string& path, std::uint64_t max_bytes) {
  // Non-blocking, so that opening a FIFO returns at once; it is turned away below.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) throw CommandError{last_system_error_text()};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw CommandError{last_system_error_text()};
  if (S_ISDIR(st.st_mode)) throw CommandError{system_error_text(EISDIR)};
  // Devices and pipes may never end (/dev/zero) or never answer.
  if (!S_ISREG(st.st_mode)) throw CommandError{std::string(kNotRegularFileText)};
  const auto size = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
  if (size > max_bytes) throw CommandError{std::string(kFileTooLargeText)};
  return {std::move(fd), size};
}

Bytes read_regular_file(const std::string& path, std::uint64_t max_bytes) {
  return read_opened_file(open_regular_file(path, max_bytes), max_bytes);
}

Bytes read_opened_file(OpenedRegularFile file, std::uint64_t max_bytes) {
  auto& [fd, size] = file;
  // One buffer of the reported size. Past its end (a file that grew since fstat) reading goes
  // through a small buffer, so a file of the reported size is read into exactly one allocation.
  Bytes out(static_cast<std::size_t>(size));
  std::size_t filled = 0;
  for (;;) {
    std::uint8_t overflow[16384];
    const bool room = filled < out.size();
    std::uint8_t* target = room ? out.data() + filled : overflow;
    const std::size_t wanted = room ? out.size() - filled : sizeof overflow;
    const ssize_t n = ::read(fd.get(), target, wanted);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw CommandError{last_system_error_text()};
    }
    if (n == 0) break;
    if (!room) {
      if (out.size() + static_cast<std::uint64_t>(n) > max_bytes) throw CommandError{std::string(kFileTooLargeText)};
      out.insert(out.end(), overflow, overflow + n);
    }
    filled += static_cast<std::size_t>(n);
  }
  out.resize(filled);
  return out;
}

}  // namespace albora

#include "output/export_folder_writer.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "output/export_names.hpp"
#include "shell/system_error.hpp"
#include "shell/unique_fd.hpp"

namespace albora {
namespace {

[[noreturn]] void fail(int error_number) { throw CommandError{system_error_text(error_number)}; }

UniqueFd open_folder(const std::string& folder) {
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) fail(errno);
  return dir;
}

std::string random_suffix() {
  unsigned char raw[6];
  if (::getrandom(raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) {
    for (auto& b : raw) b = static_cast<unsigned char>(std::rand());
  }
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  for (unsigned char b : raw) out += kDigits[b % 36];
  return out;
}

// Errno of the first failure, or 0; continues after short writes, retries interrupted ones.
int write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// A complete, durable copy of `bytes` under a hidden temporary name in the folder.
std::string write_temp(int dir, const std::string& name, const Bytes& bytes) {
  std::string base = name.size() > 200 ? name.substr(0, 200) : name;
  for (int attempt = 0;; ++attempt) {
    std::string temp = "." + base + "." + random_suffix() + ".exporting";
    UniqueFd fd(::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd) {
      if (errno == EEXIST && attempt < 16) continue;
      fail(errno);
    }
    int error = write_all(fd.get(), bytes.data(), bytes.size());
    if (!error && ::fsync(fd.get()) != 0) error = errno;
    if (!error && ::close(fd.release()) != 0) error = errno;
    if (error) {
      fd.reset();
      ::unlinkat(dir, temp.c_str(), 0);
      fail(error);
    }
    return temp;
  }
}

// Moves the temporary file to `name` only when nothing has that name: 0, EEXIST, or another
// errno. File systems without an exclusive rename get a hard link instead.
int claim_name(int dir, const std::string& temp, const std::string& name) {
  if (::syscall(SYS_renameat2, dir, temp.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  if (::linkat(dir, temp.c_str(), dir, name.c_str(), 0) != 0) return errno;
  ::unlinkat(dir, temp.c_str(), 0);
  return 0;
}

}  // namespace

bool folder_has_entry(const std::string& folder, const std::string& name) {
  struct stat st {};
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dir && ::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string write_into_folder(const std::string& folder, const std::string& name, const Bytes& bytes, bool overwrite) {
  UniqueFd dir = open_folder(folder);
  const std::string temp = write_temp(dir.get(), name, bytes);
  auto give_up = [&](int error) {
    ::unlinkat(dir.get(), temp.c_str(), 0);
    fail(error);
  };
  if (overwrite) {
    // rename replaces the entry itself: a link at the name is replaced, its target untouched.
    if (::renameat(dir.get(), temp.c_str(), dir.get(), name.c_str()) != 0) give_up(errno);
  } else {
    std::string chosen = name;
    for (unsigned n = 2;; ++n) {
      const int error = claim_name(dir.get(), temp, chosen);
      if (error == 0) break;
      if (error != EEXIST || n > kKeepBothLimit) give_up(error);
      chosen = keep_both_name(name, n);
    }
    ::fsync(dir.get());
    return chosen;
  }
  ::fsync(dir.get());
  return name;
}

}  // namespace albora

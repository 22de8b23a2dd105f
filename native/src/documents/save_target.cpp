/*
 * Replaces a file by writing a temporary one and renaming it over the target. The order is
 * resolve_save_target, create_temp_beside, the caller's writes to the returned descriptor, then
 * publish_temp. The temporary file shares the target's folder because rename cannot cross file
 * systems.
 */
#include "documents/save_target.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "shell/command.hpp"
#include "shell/system_error.hpp"

namespace albora {
namespace {

std::pair<std::string, std::string> split_folder(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string random_suffix() {
  unsigned char raw[6];
  // Chance is enough for this name: O_EXCL in create_temp_beside detects one already taken and
  // another is drawn.
  if (::getrandom(raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) {
    for (auto& b : raw) b = static_cast<unsigned char>(std::rand());
  }
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  for (unsigned char b : raw) out += kDigits[b % 36];
  return out;
}

void sync_folder(const std::string& folder) {
  // Makes the rename itself durable; a file system that cannot sync folders loses nothing.
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.get());
}

}  // namespace

std::string resolve_save_target(const std::string& chosen) {
  std::string target = chosen;
  struct stat st {};
  if (::lstat(chosen.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(chosen.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  if (::stat(target.c_str(), &st) == 0) {
    // The same refusals as opening the file for writing would give, before anything is written.
    if (S_ISDIR(st.st_mode)) throw CommandError{system_error_text(EISDIR)};
    // A rename needs write permission on the folder, not on the file, so without this check a
    // read-only target would be replaced.
    if (::access(target.c_str(), W_OK) != 0) throw CommandError{last_system_error_text()};
  }
  return target;
}

TempFile create_temp_beside(const std::string& target) {
  auto [folder, name] = split_folder(target);
  // Keep the temporary name within NAME_MAX whatever the target's name.
  if (name.size() > 200) name.resize(200);
  struct stat replaced {};
  const bool replaces = ::stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
  for (int attempt = 0;; ++attempt) {
    // The name takes at most 1 + 200 + 1 + 6 + 7 = 215 bytes, below Linux's NAME_MAX of 255. The
    // root folder becomes an empty prefix so that the path starts with a single slash.
    std::string path = (folder == "/" ? "" : folder) + "/." + name + "." + random_suffix() + ".saving";
    // Created private when it replaces a file, then given that file's exact mode (the mask
    // played no part in it).
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replaces ? 0600 : 0666));
    if (fd) {
      TempFile temp{std::move(fd), std::move(path)};
      // The mask 0777 carries over the permission bits and drops set-user-ID, set-group-ID and
      // sticky.
      if (replaces && ::fchmod(temp.fd.get(), replaced.st_mode & 0777) != 0) {
        // The text is taken before unlink, which may overwrite errno.
        const std::string text = last_system_error_text();
        ::unlink(temp.path.c_str());
        throw CommandError{text};
      }
      return temp;
    }
    // Only a name clash is retried, with a fresh suffix; the clash at attempt 16, the seventeenth
    // try, is reported.
    if (errno != EEXIST || attempt >= 16) throw CommandError{last_system_error_text()};
  }
}

std::optional<std::string> publish_temp(UniqueFd fd, const std::string& temp_path, const std::string& target) {
  // The data must reach the disk before the rename; otherwise a crash could leave the target's
  // name on a file with missing content.
  if (::fsync(fd.get()) != 0) {
    std::string text = last_system_error_text();
    fd.reset();
    ::unlink(temp_path.c_str());
    return text;
  }
  // Closed by hand because close can report a late write error; release gives up ownership first,
  // so the descriptor is not closed twice.
  if (::close(fd.release()) != 0) {
    std::string text = last_system_error_text();
    ::unlink(temp_path.c_str());
    return text;
  }
  if (::rename(temp_path.c_str(), target.c_str()) != 0) {
    std::string text = last_system_error_text();
    ::unlink(temp_path.c_str());
    return text;
  }
  sync_folder(split_folder(target).first);
  return std::nullopt;
}

}  // namespace albora

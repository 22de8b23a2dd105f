#include "intake/files/file_commands.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shell/args.hpp"
#include "shell/system_error.hpp"
#include "shell/unique_fd.hpp"

namespace albora {

Bytes read_whole_file(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw CommandError{last_system_error_text()};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw CommandError{last_system_error_text()};

  // One read into a buffer of the file's size; keep going if the file turns out longer.
  Bytes out(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
  std::size_t filled = 0;
  for (;;) {
    if (filled == out.size()) out.resize(out.size() + (out.size() < 65536 ? 65536 : out.size() / 2));
    const ssize_t n = ::read(fd.get(), out.data() + filled, out.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw CommandError{last_system_error_text()};
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  out.resize(filled);
  return out;
}

std::vector<FileVersion> file_versions_of(const std::vector<std::string>& paths) {
  std::vector<FileVersion> out;
  out.reserve(paths.size());
  for (const auto& path : paths) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) continue;
    if (st.st_mtim.tv_sec < 0) continue;
    const auto secs = static_cast<std::uint64_t>(st.st_mtim.tv_sec);
    const auto nanos = static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
    out.push_back({path, static_cast<std::uint64_t>(st.st_size), secs * 1000 + nanos / 1'000'000});
  }
  return out;
}

Reply read_file_bytes(const Call& call, Services&) {
  return Reply::bytes(read_whole_file(arg_string(call, "path")));
}

Reply file_versions(const Call& call, Services&) {
  Json list = Json::array();
  for (const auto& v : file_versions_of(arg_string_list(call, "paths"))) {
    list.push_back({{"path", v.path}, {"size", v.size}, {"modified_ms", v.modified_ms}});
  }
  return list;
}

void register_file_commands(CommandTable& table) {
  table.add("read_file_bytes", Mode::Task, read_file_bytes);
  table.add("file_versions", Mode::Task, file_versions);
}

}  // namespace albora

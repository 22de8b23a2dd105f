#include "intake/files/file_commands.hpp"

#include <sys/stat.h>

#include <limits>

#include "shell/args.hpp"
#include "shell/photo_file.hpp"
#include "shell/system_error.hpp"
#include "shell/webext/sealed_memory.hpp"

namespace albora {

std::vector<FileVersion> file_versions_of(const std::vector<std::string>& paths) {
  std::vector<FileVersion> out;
  out.reserve(paths.size());
  for (const auto& path : paths) {
    // Only photos: the page learns nothing, not even the existence, of other files. No bound on
    // the size: nothing past the first bytes is read here.
    struct stat st {};
    try {
      if (::fstat(open_photo_file(path, std::numeric_limits<std::uint64_t>::max()).fd.get(), &st) != 0) continue;
    } catch (const CommandError&) {
      continue;
    }
    if (st.st_mtim.tv_sec < 0) continue;
    const auto secs = static_cast<std::uint64_t>(st.st_mtim.tv_sec);
    const auto nanos = static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
    out.push_back({path, static_cast<std::uint64_t>(st.st_size), secs * 1000 + nanos / 1'000'000});
  }
  return out;
}

Reply read_file_bytes(const Call& call, Services&) {
  // Straight into the sealed file the bridge hands to the page: the bytes are written once.
  OpenedRegularFile file = open_photo_file(arg_string(call, "path"));
  SealedFile sealed = seal_file_contents(file.fd.get(), kMaxReadFileBytes, std::string(kFileTooLargeText));
  if (!sealed.fd) throw CommandError{sealed.error_number ? system_error_text(sealed.error_number) : sealed.error};
  return Reply::sealed_bytes({std::make_shared<UniqueFd>(std::move(sealed.fd)), sealed.size});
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

#include "documents/file_sessions.hpp"

#include <sys/stat.h>
#include <fcntl.h>

#include <utility>

#include "documents/carried_originals.hpp"
#include "documents/file_io.hpp"
#include "documents/file_stem.hpp"
#include "documents/save_choice.hpp"
#include "documents/save_target.hpp"
#include "documents/session_args.hpp"
#include "shell/args.hpp"
#include "shell/photo_file.hpp"
#include "shell/system_error.hpp"

namespace albora {

FileFilter project_file_filter() { return FileFilter{"Albora project", {"album"}}; }

Reply begin_save(const Call& call, Services& services) {
  const std::string proposed = arg_string(call, "defaultName");
  auto chosen = choose_save_path(services.platform, project_file_filter(), proposed);
  if (!chosen) return Json(nullptr);  // cancelled: nothing opened

  std::string target = resolve_save_target(*chosen);
  TempFile temp = create_temp_beside(target);
  auto session = std::make_shared<SavingFile>(std::move(temp.fd), std::move(target), std::move(temp.path));
  const std::uint64_t id = services.save_files.open(std::move(session));
  return session_reply(id, {{"name", file_stem_or_album(*chosen)}});
}

Reply write_chunk(const Call& call, Services& services) {
  const Bytes& body = require_body(call);  // before the session: the form of the call comes first
  auto session = named_save_session(call, services);
  if (auto error = write_all(session->fd.get(), body.data(), body.size())) {
    session->failed = true;
    throw CommandError{*error};
  }
  return Json(nullptr);
}

Reply write_file_chunk(const Call& call, Services& services) {
  const std::string path = arg_string(call, "path");
  const std::uint64_t size = arg_u64(call, "size");
  auto session = named_save_session(call, services);
  // Checked before anything is written: a failure here leaves the session as it was.
  auto original = open_photo_file(path);
  if (original.size != size) return Json(false);
  if (auto error = copy_exact(original.fd.get(), session->fd.get(), size)) {
    session->failed = true;
    throw CommandError{*error};
  }
  return Json(true);
}

Reply end_save(const Call& call, Services& services) {
  const bool abort = arg_bool_or(call, "abort", false);
  auto session = close_named_save_session(call, services);
  // Naming nothing ends nothing. An aborted or failed session goes with its last owner,
  // temporary file and all.
  if (!session || abort || session->failed) return Json(nullptr);
  // The sync of a large file takes long: it runs off the event thread, and the reply waits
  // for it. No write can reach this session any more: it has left the table.
  return Reply::later([session] {
    const std::string temp = std::exchange(session->temp_path, {});
    // A file that could not be put in place is not saved: say so rather than reply null.
    if (auto error = publish_temp(std::move(session->fd), temp, session->target_path)) throw CommandError{*error};
    return Reply(Json(nullptr));
  });
}

Reply begin_open(const Call&, Services& services) {
  auto chosen = services.platform.open_dialog(OpenDialogRequest{project_file_filter()});
  if (!chosen) return Json(nullptr);

  auto session = std::make_shared<ReadingFile>();
  session->fd = UniqueFd(::open(chosen->c_str(), O_RDONLY | O_CLOEXEC));
  if (!session->fd) throw CommandError{last_system_error_text()};
  struct stat st {};
  if (::fstat(session->fd.get(), &st) != 0) throw CommandError{last_system_error_text()};

  const std::uint64_t id = services.read_files.open(std::move(session));
  return session_reply(id, {{"size", static_cast<std::uint64_t>(st.st_size)}});
}

Reply read_chunk(const Call& call, Services& services) {
  const std::uint64_t len = arg_u64(call, "len");
  auto session = named_read_session(call, services);
  if (len == 0) return Reply::bytes({});
  return Reply::bytes(read_exact(session->fd.get(), len));
}

Reply end_open(const Call& call, Services& services) {
  const bool discard = arg_bool_or(call, "discard", false);
  auto session = close_named_read_session(call, services);
  if (session && discard) discard_extracted(*session, services);
  return Json(nullptr);
}

void register_file_session_commands(CommandTable& table) {
  table.add("begin_save", Mode::Task, begin_save);
  table.add("write_chunk", Mode::Inline, write_chunk);
  table.add("write_file_chunk", Mode::Task, write_file_chunk);
  table.add("end_save", Mode::Inline, end_save);
  table.add("begin_open", Mode::Task, begin_open);
  table.add("read_chunk", Mode::Inline, read_chunk);
  table.add("end_open", Mode::Inline, end_open);
}

}  // namespace albora

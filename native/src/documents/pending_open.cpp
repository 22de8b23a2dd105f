/*
 * Passes a project path from outside to the page through one shared slot. The hand-over functions
 * swap in either a path or a ready refusal text; the command swaps the slot empty, then throws the
 * refusal or opens the file, checks its type and registers a read session.
 */
#include "documents/pending_open.hpp"

#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>

#include "documents/session_args.hpp"
#include "shell/regular_file.hpp"
#include "shell/system_error.hpp"
#include "shell/unique_fd.hpp"
#include "shell/utf8.hpp"

namespace albora {
namespace {

std::string shown_name(const std::string& path) {
  if (is_valid_utf8(path)) return path;
  std::string shown;
  for (unsigned char c : path) shown.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return shown;
}

}  // namespace

std::string open_refusal_text(const std::string& path, std::string_view reason) {
  return "Could not open \"" + shown_name(path) + "\": " + std::string(reason);
}

void hand_over_project_file(Services& services, const std::string& path) {
  PendingProject pending;
  if (path.empty()) {
    pending.refusal = open_refusal_text(path, "no file was named");
  } else if (path.size() > kMaxPendingPathBytes) {
    // The cut counts bytes and may split a character; shown_name then replaces the non-ASCII
    // bytes, so the message stays valid UTF-8.
    pending.refusal = open_refusal_text(path.substr(0, 200) + "…", "the path is too long");
  } else {
    pending.path = path;
  }
  services.pending_open.exchange(std::make_shared<PendingProject>(std::move(pending)));
}

void hand_over_unopenable(Services& services, const std::string& name, const std::string& reason) {
  services.pending_open.exchange(std::make_shared<PendingProject>(PendingProject{"", open_refusal_text(name, reason)}));
}

Reply begin_open_pending(const Call&, Services& services) {
  // Taking the item empties the slot before anything can fail, so a refusal is reported once and
  // asking again gives null.
  auto pending = services.pending_open.exchange(nullptr);
  if (!pending) return Json(nullptr);
  if (!pending->refusal.empty()) throw CommandError{pending->refusal};
  const std::string& path = pending->path;

  // Without blocking, so that a FIFO is refused at once instead of waiting for a writer.
  auto session = std::make_shared<ReadingFile>();
  session->fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!session->fd) throw CommandError{open_refusal_text(path, last_system_error_text())};
  struct stat st {};
  // Type and size come from the descriptor, not the path, so they describe the file the session
  // reads even if the path is replaced meanwhile.
  if (::fstat(session->fd.get(), &st) != 0) throw CommandError{open_refusal_text(path, last_system_error_text())};
  if (S_ISDIR(st.st_mode)) throw CommandError{open_refusal_text(path, system_error_text(EISDIR))};
  if (!S_ISREG(st.st_mode)) throw CommandError{open_refusal_text(path, kNotRegularFileText)};
  // Reads of the session block as with a chosen file.
  const int flags = ::fcntl(session->fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(session->fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    throw CommandError{open_refusal_text(path, last_system_error_text())};
  }

  // Registered only after the checks have passed, so a failure above leaves no session in the
  // table.
  const std::uint64_t id = services.read_files.open(std::move(session));
  return session_reply(id, {{"size", static_cast<std::uint64_t>(st.st_size)}});
}

void register_pending_open_command(CommandTable& table) { table.add("begin_open_pending", Mode::Task, begin_open_pending); }

}  // namespace albora

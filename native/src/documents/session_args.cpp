/*
 * Finds the session a call names. session_arg reads the id; the lookups then leave the session in
 * its table, while the closing functions take it out. A call without an id is an error for a
 * lookup but gives null for a close, so a close can tell "none named" from "not open".
 */
#include "documents/session_args.hpp"

#include <charconv>
#include <string>

#include "shell/args.hpp"

namespace albora {
namespace {

constexpr std::string_view kSessionKey = "session";
constexpr std::string_view kSessionHeader = "x-session";

std::string not_open_text(std::string_view kind, std::uint64_t id) {
  return std::string(kind) + " session " + std::to_string(id) + " is not open";
}

template <class T>
std::shared_ptr<T> close_named(const Call& call, SessionTable<T>& table, std::string_view kind) {
  const auto id = session_arg(call);
  if (!id) return nullptr;
  auto session = table.close(*id);
  // An id that was named but is not in the table is an error, unlike the null above, so closing a
  // session twice fails the second time.
  if (!session) throw CommandError{not_open_text(kind, *id)};
  return session;
}

}  // namespace

std::optional<std::uint64_t> session_arg(const Call& call) {
  // The kind of call decides the source: with a binary body only the header counts, and JSON
  // arguments are not consulted.
  if (call.has_body()) {
    const std::string* text = header(call, kSessionHeader);
    if (!text) return std::nullopt;
    std::uint64_t id = 0;
    const char* end = text->data() + text->size();
    auto [at, error] = std::from_chars(text->data(), end, id);
    // from_chars stops quietly at the first non-digit, so "12x" is caught by at != end; a sign, a
    // leading space or a value beyond 64 bits sets error.
    if (text->empty() || error != std::errc() || at != end) {
      throw CommandError{invalid_args_text(kSessionHeader, call.name, "expected a decimal session id")};
    }
    return id;
  }
  if (!call.args || !call.args->is_object()) return std::nullopt;
  const auto found = call.args->find(std::string(kSessionKey));
  // An explicit null counts as naming no session, not as an ill-formed id.
  if (found == call.args->end() || found->is_null()) return std::nullopt;
  return arg_u64(call, kSessionKey);
}

std::shared_ptr<SavingFile> named_save_session(const Call& call, Services& services) {
  auto id = session_arg(call);
  if (!id) throw CommandError{"no save file open"};
  // The shared pointer keeps the session alive for this caller even if another call closes it
  // meanwhile.
  auto session = services.save_files.get(*id);
  if (!session) throw CommandError{not_open_text("save", *id)};
  return session;
}

std::shared_ptr<ReadingFile> named_read_session(const Call& call, Services& services) {
  auto id = session_arg(call);
  if (!id) throw CommandError{"no read file open"};
  auto session = services.read_files.get(*id);
  if (!session) throw CommandError{not_open_text("read", *id)};
  return session;
}

std::shared_ptr<SavingFile> close_named_save_session(const Call& call, Services& services) {
  return close_named(call, services.save_files, "save");
}

std::shared_ptr<ReadingFile> close_named_read_session(const Call& call, Services& services) {
  return close_named(call, services.read_files, "read");
}

Json session_reply(std::uint64_t id, Json facts) {
  // Set last, so the id replaces any "session" entry already among the facts.
  facts["session"] = id;
  return facts;
}

}  // namespace albora

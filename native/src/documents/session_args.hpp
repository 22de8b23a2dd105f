// Which session a file-session call names: `session` among JSON arguments, or the header
// "x-session" (decimal) on a binary body.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "shell/command.hpp"
#include "shell/services.hpp"

namespace albora {

// None when the call names no session; an ill-formed id fails with the shell's argument text.
std::optional<std::uint64_t> session_arg(const Call& call);

// The open session the call names. Fails with "no save file open" / "no read file open" when it
// names none, and "save session N is not open" / "read session N is not open" when that session
// ended, was never begun or was dropped.
std::shared_ptr<SavingFile> named_save_session(const Call& call, Services& services);
std::shared_ptr<ReadingFile> named_read_session(const Call& call, Services& services);

// Ends the session the call names and hands it back (its last owner closes it); null when the
// call names none. Fails with "save session N is not open" / "read session N is not open" when
// that session is not open.
std::shared_ptr<SavingFile> close_named_save_session(const Call& call, Services& services);
std::shared_ptr<ReadingFile> close_named_read_session(const Call& call, Services& services);

// The reply of a `begin_` command that opened session `id`, with its other facts.
Json session_reply(std::uint64_t id, Json facts = Json::object());

}  // namespace albora

// The project file sessions: a save session streams a file to disk piece by piece, a read
// session hands it back in pieces of exactly the requested length. Several sessions may be open
// at once: each `begin_` replies with its session's id, and every later call names it (the
// argument `session`, or the header "x-session" on a binary body). A call naming a session that
// is not open fails ("save session 7 is not open") and touches no file.
//
//   begin_save {defaultName}  -> {session, name} | null   (task: shows the save dialog; a name
//                                                         chosen without ".album" gets it;
//                                                         `name` is the chosen file's stem)
//   write_chunk <bytes>, x-session -> null               (inline)
//   write_file_chunk {session, path, size} -> bool       (task: appends the file at `path`,
//                                                         which must hold `size` bytes: false,
//                                                         and nothing written, when it does not)
//   end_save {session, abort?} -> null                   (inline; its sync and rename run on a
//                                                         worker; no session named: null)
//   begin_open                -> {session, size} | null  (task: shows the open dialog)
//   read_chunk {session, len} -> bytes                   (inline)
//   end_open {session, discard?} -> null                 (inline; `discard` removes the carried
//                                                         originals the session copied out)
//
// Saving never writes into the chosen file: the bytes go to a temporary file in the same
// folder, which replaces the chosen file at `end_save`. A session with a failed write, or
// ended with {abort: true}, drops its temporary file and leaves the old file as it was.
#pragma once

#include "shell/dispatcher.hpp"
#include "shell/services.hpp"

namespace albora {

Reply begin_save(const Call& call, Services& services);
Reply write_chunk(const Call& call, Services& services);
Reply write_file_chunk(const Call& call, Services& services);
Reply end_save(const Call& call, Services& services);
Reply begin_open(const Call& call, Services& services);
Reply read_chunk(const Call& call, Services& services);
Reply end_open(const Call& call, Services& services);

void register_file_session_commands(CommandTable& table);

// The dialogs' single filter.
FileFilter project_file_filter();

}  // namespace albora

// The project file sessions: a save session streams a file to disk piece by piece, a read
// session hands it back in pieces of exactly the requested length.
//
//   begin_save {defaultName}  -> stem | null      (task: shows the save dialog; a name chosen
//                                                  without ".album" gets it)
//   write_chunk <bytes>       -> null             (inline)
//   write_file_chunk {path, size} -> bool         (task: appends the file at `path`, which must
//                                                  hold `size` bytes: false, and nothing
//                                                  written, when it does not)
//   end_save {abort?}         -> null             (inline; its sync and rename run on a worker)
//   begin_open                -> size | null      (task: shows the open dialog)
//   read_chunk {len}          -> bytes            (inline)
//   end_open                  -> null             (inline)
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

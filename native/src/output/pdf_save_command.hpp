// Where an exported PDF goes: a save dialog proposing the album's name, then a save session of
// its own with the project files' streaming and safe replacement (write_chunk, end_save, each
// naming the session), so the pages travel to disk one by one and the file appears complete
// or not at all.
//   begin_pdf_save {defaultName} -> {session} (a file was chosen) / null (cancelled)   (task)
#pragma once

#include "platform/platform.hpp"
#include "shell/dispatcher.hpp"

namespace albora {

FileFilter pdf_file_filter();

Reply begin_pdf_save(const Call& call, Services& services);

void register_pdf_save_command(CommandTable& table);

}  // namespace albora

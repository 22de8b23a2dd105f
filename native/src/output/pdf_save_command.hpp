// Where an exported PDF goes: a save dialog proposing the album's name, then the project
// file session's own streaming and safe replacement (write_chunk, end_save), so the pages
// travel to disk one by one and the file appears complete or not at all.
//   begin_pdf_save {defaultName} -> true (a file was chosen) / false (cancelled)   (task)
#pragma once

#include "platform/platform.hpp"
#include "shell/dispatcher.hpp"

namespace albora {

FileFilter pdf_file_filter();

Reply begin_pdf_save(const Call& call, Services& services);

void register_pdf_save_command(CommandTable& table);

}  // namespace albora

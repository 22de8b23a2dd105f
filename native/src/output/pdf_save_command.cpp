/*
 * Asks where a PDF should go and opens a save session around a temporary file made beside the
 * target.
 */
#include "output/pdf_save_command.hpp"

#include "documents/save_target.hpp"
#include "documents/session_args.hpp"
#include "shell/args.hpp"
#include "shell/services.hpp"

namespace albora {

FileFilter pdf_file_filter() { return FileFilter{"PDF document", {"pdf"}}; }

Reply begin_pdf_save(const Call& call, Services& services) {
  const std::string proposed = arg_string(call, "defaultName");
  auto chosen = services.platform.save_dialog(SaveDialogRequest{pdf_file_filter(), proposed});
  if (!chosen) return Json(nullptr);

  std::string target = resolve_save_target(*chosen);
  // The temporary file is made from target before the next line moves target into the session, so
  // the order matters.
  TempFile temp = create_temp_beside(target);
  auto session = std::make_shared<SavingFile>(std::move(temp.fd), std::move(target), std::move(temp.path));
  // A session of its own: a project save under way meanwhile keeps its file.
  return session_reply(services.save_files.open(std::move(session)));
}

void register_pdf_save_command(CommandTable& table) { table.add("begin_pdf_save", Mode::Task, begin_pdf_save); }

}  // namespace albora

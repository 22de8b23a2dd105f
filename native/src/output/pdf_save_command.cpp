#include "output/pdf_save_command.hpp"

#include "documents/save_target.hpp"
#include "shell/args.hpp"
#include "shell/services.hpp"

namespace albora {

FileFilter pdf_file_filter() { return FileFilter{"PDF document", {"pdf"}}; }

Reply begin_pdf_save(const Call& call, Services& services) {
  const std::string proposed = arg_string(call, "defaultName");
  auto chosen = services.platform.save_dialog(SaveDialogRequest{pdf_file_filter(), proposed});
  if (!chosen) return Json(false);

  std::string target = resolve_save_target(*chosen);
  TempFile temp = create_temp_beside(target);
  auto session = std::make_shared<SavingFile>(std::move(temp.fd), std::move(target), std::move(temp.path));
  // A session left open by an earlier, interrupted save is closed by its last owner, without
  // touching the file it would have replaced.
  services.save_file.exchange(std::move(session));
  return Json(true);
}

void register_pdf_save_command(CommandTable& table) { table.add("begin_pdf_save", Mode::Task, begin_pdf_save); }

}  // namespace albora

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

  auto session = std::make_shared<SavingFile>();
  session->target_path = resolve_save_target(*chosen);
  TempFile temp = create_temp_beside(session->target_path);
  session->fd = std::move(temp.fd);
  session->temp_path = std::move(temp.path);
  // A session left open by an earlier, interrupted save ends here without touching its file.
  if (auto previous = services.save_file.exchange(session)) discard_temp(std::move(previous->fd), previous->temp_path);
  return Json(true);
}

void register_pdf_save_command(CommandTable& table) { table.add("begin_pdf_save", Mode::Task, begin_pdf_save); }

}  // namespace albora

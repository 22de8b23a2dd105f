/*
 * Backs two commands that share one editor lookup on services.platform. Starting the editor treats
 * a missing one as an error, while asking for its name answers null.
 */
#include "intake/editing/edit_commands.hpp"

#include <sys/stat.h>

#include "shell/args.hpp"
#include "shell/services.hpp"

namespace albora {

Reply edit_in_photoshop(const Call& call, Services& services) {
  const std::string path = arg_string(call, "path");
  struct stat st {};
  // Any stat failure gets this text, before an editor is looked up.
  if (::stat(path.c_str(), &st) != 0) throw CommandError{kFileNotFoundText};
  const auto editor = services.platform.find_photo_editor(path);
  if (!editor) throw CommandError{kNoPhotoEditorText};
  // A value returned here is the failure's text; an empty result means success.
  if (auto error = services.platform.open_in_editor(*editor, path)) throw CommandError{*error};
  return Json(nullptr);
}

Reply photo_editor_name(const Call& call, Services& services) {
  const auto editor = services.platform.find_photo_editor(arg_string(call, "path"));
  return editor ? Json(editor->name) : Json(nullptr);
}

void register_edit_commands(CommandTable& table) {
  table.add("edit_in_photoshop", Mode::Inline, edit_in_photoshop);
  // Reading the desktop's application entries can take a moment the first time.
  table.add("photo_editor_name", Mode::Task, photo_editor_name);
}

}  // namespace albora

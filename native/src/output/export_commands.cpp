/*
 * Commands that carry one image export from the choice of a folder to the written files. The
 * chosen folder is held in services.export_dir; the conflict check and both writers take it from
 * there, so they throw CommandError before a folder is chosen and again once the export has ended.
 * Both writers settle folder, name and overwrite flag through export_target, then hand their bytes
 * to write_into_folder. Revealing a file works on a path of its own and leaves the stored folder
 * alone.
 */
#include "output/export_commands.hpp"

#include <sys/stat.h>

#include "output/export_folder_writer.hpp"
#include "output/export_names.hpp"
#include "output/print_jpeg_command.hpp"
#include "shell/args.hpp"
#include "shell/services.hpp"
#include "shell/utf8.hpp"

namespace albora {
namespace {

bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Trailing slashes go first, so "/a/b/" gives "/a" and not "/a/b". A bare name gives ".", and
// "/x.jpg" gives "/" where the plain substring would be empty.
std::string parent_of(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : trimmed.substr(0, slash);
}

// Only tab and visible ASCII may travel in the header.
bool is_header_text(const std::string& value) {
  for (unsigned char c : value) {
    if (c != '\t' && (c < 32 || c > 126)) return false;
  }
  return true;
}

// Returns a copy of the path, so a command already under way keeps its folder when export_dir is
// exchanged meanwhile.
std::string chosen_folder(Services& services) {
  auto folder = services.export_dir.get();
  if (!folder) throw CommandError{"no export folder selected"};
  return folder->path;
}

}  // namespace

std::optional<std::string> export_start_folder(const std::optional<std::string>& hint) {
  if (!hint || hint->empty()) return std::nullopt;
  std::string folder = is_folder(*hint) ? *hint : parent_of(*hint);
  if (!is_valid_utf8(folder) || !is_folder(folder)) return std::nullopt;
  return folder;
}

Reply begin_image_export(const Call& call, Services& services) {
  const auto hint = arg_optional_string(call, "startHint");
  auto chosen = services.platform.choose_folder(FolderDialogRequest{export_start_folder(hint)});
  // A cancelled dialog returns before the exchange, so a folder chosen earlier stays in place.
  if (!chosen) return Json(false);
  services.export_dir.exchange(std::make_shared<ExportFolder>(ExportFolder{*chosen}));
  return Json(true);
}

Reply export_conflicts(const Call& call, Services& services) {
  const std::string folder = chosen_folder(services);
  const std::vector<std::string> names = arg_string_list(call, "names");
  Json taken = Json::array();
  for (const auto& sent : names) {
    auto name = export_file_name(sent);
    // A name export_file_name refuses is left out of the answer, not reported as an error; taken
    // names go back exactly as sent.
    if (name && folder_has_entry(folder, *name)) taken.push_back(sent);
  }
  return taken;
}

ExportTarget export_target(const Call& call, Services& services) {
  const std::string* filename = header(call, "x-filename");
  if (!filename || !is_header_text(*filename)) throw CommandError{"missing filename"};
  const std::string* overwrite_header = header(call, "x-overwrite");
  // Only the exact text "false" turns overwriting off; a missing header or "False" still replaces.
  const bool overwrite = !(overwrite_header && *overwrite_header == "false");
  // write_image_file dereferences call.body without a test of its own and relies on this one.
  if (!call.has_body()) throw CommandError{"expected binary body"};
  std::string folder = chosen_folder(services);
  auto name = export_file_name(*filename);
  if (!name) throw CommandError{"invalid file name"};
  return ExportTarget{std::move(folder), std::move(*name), overwrite};
}

Reply write_image_file(const Call& call, Services& services) {
  const ExportTarget target = export_target(call, services);
  write_into_folder(target.folder, target.name, *call.body, target.overwrite);
  return Json(nullptr);
}

Reply write_print_jpeg(const Call& call, Services& services) {
  // Name and folder first: a bad one fails before the encoder spends a second on the pixels.
  const ExportTarget target = export_target(call, services);
  write_into_folder(target.folder, target.name, encode_print_jpeg_call(call), target.overwrite);
  return Json(nullptr);
}

Reply end_image_export(const Call&, Services& services) {
  services.export_dir.exchange(nullptr);
  return Json(nullptr);
}

Reply show_in_explorer(const Call& call, Services& services) {
  const std::string path = arg_string(call, "path");
  struct stat st {};
  // lstat looks at the entry itself, so a dangling link still counts as found.
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) throw CommandError{"File not found on disk"};
  if (auto error = services.platform.reveal(path)) throw CommandError{*error};
  return Json(nullptr);
}

void register_export_commands(CommandTable& table) {
  table.add("begin_image_export", Mode::Task, begin_image_export);
  table.add("export_conflicts", Mode::Inline, export_conflicts);
  table.add("write_image_file", Mode::Task, write_image_file);
  table.add("write_print_jpeg", Mode::Task, write_print_jpeg);
  table.add("end_image_export", Mode::Inline, end_image_export);
  table.add("show_in_explorer", Mode::Inline, show_in_explorer);
}

}  // namespace albora

/*
 * Repeats the save dialog until it gives an accepted path or a cancel. Each answer has its
 * extension completed; if that leads to a different name that already exists, the user is asked to
 * confirm, and declining reopens the dialog with the completed name in its folder.
 */
#include "documents/save_choice.hpp"

#include <sys/stat.h>

#include <cctype>

namespace albora {
namespace {

constexpr std::string_view kExtension = ".album";

bool ends_with_extension(std::string_view name) {
  if (name.size() < kExtension.size()) return false;
  const auto tail = name.substr(name.size() - kExtension.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    // Only the name's side is lowered, so kExtension itself must stay in lower case.
    if (std::tolower(static_cast<unsigned char>(tail[i])) != kExtension[i]) return false;
  }
  return true;
}

std::string_view last_component(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool exists(const std::string& path) {
  struct stat st {};
  // Because lstat does not follow links, a dangling symbolic link also counts as existing and
  // leads to the question.
  return ::lstat(path.c_str(), &st) == 0;
}

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // A file directly under the root keeps "/" as its folder, where the plain cut would leave
  // nothing.
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string with_project_extension(std::string_view path) {
  const std::string_view name = last_component(path);
  if (name.empty() || name == "." || name == ".." || ends_with_extension(name)) return std::string(path);
  std::string out(path);
  out += name.back() == '.' ? kExtension.substr(1) : kExtension;
  return out;
}

std::optional<std::string> choose_save_path(Platform& platform, const FileFilter& filter, const std::string& proposed) {
  SaveDialogRequest request{filter, proposed, std::nullopt};
  for (;;) {
    auto chosen = platform.save_dialog(request);
    if (!chosen) return std::nullopt;
    std::string path = with_project_extension(*chosen);
    // The dialog asked about the name as typed; the completed one it never saw.
    if (path == *chosen || !exists(path) || platform.confirm_replace(path)) return path;
    request.proposed_name = std::string(last_component(path));
    request.folder = folder_of(path);
  }
}

}  // namespace albora

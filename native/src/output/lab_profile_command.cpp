/*
 * Lets the user pick a colour profile and answers with its description or a reason for refusing
 * it, testing the path's form, then the file's kind, then its content.
 */
#include "output/lab_profile_command.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "intake/colour/lab_profile.hpp"
#include "shell/services.hpp"

namespace albora {

namespace {

constexpr const char* kNotAProfileFile = "Choose a colour profile file (.icc or .icm).";

}  // namespace

bool is_lab_profile_path(const std::string& path) {
  // Six characters is the shortest fit, as in "/a.icc"; the check also keeps the substr below from
  // starting before the text.
  if (path.size() < 6 || path[0] != '/') return false;
  std::string extension = path.substr(path.size() - 4);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".icc" || extension == ".icm";
}

Reply choose_lab_profile(const Call&, Services& services) {
  auto chosen = services.platform.open_dialog(OpenDialogRequest{FileFilter{"Colour profiles", {"icc", "icm"}}});
  if (!chosen) return Json(nullptr);
  const std::string& path = *chosen;
  // A refusal is an ordinary reply carrying the path, not a thrown error.
  auto refusal = [&](const std::string& text) { return Json{{"path", path}, {"refused", text}}; };
  // The chooser's filter can be typed past; the print run accepts only these names.
  if (!is_lab_profile_path(path)) return refusal(kNotAProfileFile);
  struct stat st {};
  // stat follows links, so a link to a regular file passes, while a folder named "x.icc" stops
  // here before any reading.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return refusal(std::string(intake::kLabProfileUnreadable));
  auto profile = intake::read_lab_profile_file(path);
  if (!profile.ok()) return refusal(profile.error());
  return Json{{"path", path}, {"description", profile.value().description}};
}

void register_lab_profile_command(CommandTable& table) {
  table.add("choose_lab_profile", Mode::Task, choose_lab_profile);
}

}  // namespace albora

/*
 * Builds up to three candidate folders from a layout and returns the first that the caller's test
 * accepts. runtime_folder fills the layout from the running process and the build's macros; a part
 * left empty drops the candidates that depend on it.
 */
#include "shell/runtime_folders.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace albora {
namespace {

std::string joined(const std::string& folder, std::string_view name) {
  // Resolves ".." by text alone: "/usr/bin/../lib/x" with name "y" gives "/usr/lib/x/y".
  return (std::filesystem::path(folder) / name).lexically_normal().string();
}

}  // namespace

std::optional<std::string> choose_runtime_folder(const RuntimeLayout& layout, std::string_view name,
                                                 const std::function<bool(const std::string&)>& is_folder) {
  std::optional<std::string> candidates[3];
  if (!layout.executable_folder.empty() && !layout.build_folder.empty()) {
    std::error_code ec;
    // Compares the folders themselves, not their spelling, so a build folder reached through a
    // link still matches. A folder that no longer exists sets `ec` and skips this candidate.
    if (std::filesystem::equivalent(layout.executable_folder, layout.build_folder, ec) && !ec) {
      candidates[0] = joined(layout.build_folder, name);
    }
  }
  if (!layout.executable_folder.empty() && !layout.bin_to_lib.empty()) {
    candidates[1] = joined(layout.executable_folder + "/" + layout.bin_to_lib, name);
  }
  if (!layout.installed_lib.empty()) candidates[2] = joined(layout.installed_lib, name);
  for (const auto& candidate : candidates) {
    if (candidate && is_folder(*candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> runtime_folder(std::string_view name) {
  RuntimeLayout layout;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // If the link cannot be read, only the configured library folder remains to be tried.
  if (!ec) layout.executable_folder = exe.parent_path().string();
#ifdef ALBORA_BUILD_FOLDER
  layout.build_folder = ALBORA_BUILD_FOLDER;
#endif
#ifdef ALBORA_BIN_TO_LIB
  layout.bin_to_lib = ALBORA_BIN_TO_LIB;
#endif
#ifdef ALBORA_INSTALLED_LIB
  layout.installed_lib = ALBORA_INSTALLED_LIB;
#endif
  return choose_runtime_folder(layout, name, [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  });
}

}  // namespace albora

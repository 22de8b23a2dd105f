/*
 * Joins the folder path as text without touching the disk: home "/home/a" and home base ".cache"
 * give "/home/a/.cache/com.albora.app/" plus the name.
 */
#include "shell/app_folders.hpp"

namespace albora {
namespace {

// Null and empty both count as not absolute.
bool absolute(const char* path) { return path && path[0] == '/'; }

}  // namespace

std::optional<std::string> app_folder_for(const char* xdg_base, const char* home, std::string_view home_base,
                                          std::string_view name) {
  std::string base;
  if (absolute(xdg_base)) {
    base = xdg_base;
  } else if (absolute(home)) {
    base = std::string(home) + "/" + std::string(home_base);
  } else {
    return std::nullopt;
  }
  return base + "/" + std::string(kAppId) + "/" + std::string(name);
}

}  // namespace albora

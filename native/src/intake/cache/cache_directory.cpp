/*
 * Chooses the cache folder by trying the override, then the environment, then the home folder in
 * the password database, and fails when none serves. The override is shared by the process and
 * guarded by a mutex; the rest is worked out anew on each call.
 */
#include "intake/cache/cache_directory.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "shell/app_folders.hpp"

namespace albora::intake {

namespace {

std::mutex g_override_mutex;
std::string g_override;

bool absolute(const char* path) { return path && path[0] == '/'; }

std::string home_from_password_database() {
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // getpwuid_r returns 0 with a null result when the user has no entry, so both are tested.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !absolute(found->pw_dir)) {
    return {};
  }
  // pw_dir points into buffer, so it is copied into the returned string before buffer is
  // destroyed.
  return found->pw_dir;
}

}  // namespace

std::optional<std::string> rendition_cache_directory_for(const char* xdg_cache_home, const char* home) {
  return app_folder_for(xdg_cache_home, home, ".cache", "photo-renditions");
}

Result<std::string> rendition_cache_directory() {
  {
    // The inner scope frees the lock before the slower lookups below.
    std::lock_guard lock(g_override_mutex);
    if (!g_override.empty()) return g_override;
  }
  if (auto directory = rendition_cache_directory_for(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"))) {
    return *directory;
  }
  const std::string home = home_from_password_database();
  if (auto directory = rendition_cache_directory_for(nullptr, home.c_str())) return *directory;
  return Failure{"The per-user cache directory could not be determined"};
}

void set_rendition_cache_directory_override(std::string directory) {
  std::lock_guard lock(g_override_mutex);
  g_override = std::move(directory);
}

}  // namespace albora::intake

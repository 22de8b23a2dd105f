/*
 * Decides from an environment passed in as two functions, so the rule itself touches neither the
 * disk nor the process's variables.
 */
#include "shell/rendering_mode.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace albora {

namespace {

// LIBGL_ALWAYS_SOFTWARE=0 or an empty value does not force software GL.
bool is_set(const std::optional<std::string>& value) { return value && !value->empty() && *value != "0"; }

}  // namespace

bool prefer_accelerated_compositing(const RenderingEnvironment& environment) {
  if (is_set(environment.variable("LIBGL_ALWAYS_SOFTWARE"))) return false;
  for (const std::string& entry : environment.dri_entries()) {
    // A "card0" entry alone is not enough; "renderD128" is.
    if (entry.starts_with("renderD")) return true;
  }
  return false;
}

RenderingEnvironment system_rendering_environment() {
  return {
      [] {
        std::vector<std::string> names;
        std::error_code error;
        // With the error_code overloads a missing /dev/dri ends the loop instead of throwing, and
        // the empty list then means no acceleration.
        for (std::filesystem::directory_iterator it("/dev/dri", error), end; !error && it != end; it.increment(error)) {
          names.push_back(it->path().filename().string());
        }
        return names;
      },
      [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (!value) return std::nullopt;
        return std::string(value);
      },
  };
}

}  // namespace albora

// Where the rendition cache lives: "<per-user cache folder>/<app id>/photo-renditions", the
// per-user cache folder being $XDG_CACHE_HOME, else ~/.cache.
#pragma once

#include <optional>
#include <string>

#include "intake/result.hpp"

namespace albora::intake {

// The folder for the given environment values (either may be null); nothing when neither
// gives an absolute path.
std::optional<std::string> rendition_cache_directory_for(const char* xdg_cache_home, const char* home);

// The folder for this process: the override when one is set, else from the environment
// (and the password database when HOME is unset).
Result<std::string> rendition_cache_directory();

// Points every later path request at another folder (tests, tools); empty clears it.
void set_rendition_cache_directory_override(std::string directory);

}  // namespace albora::intake

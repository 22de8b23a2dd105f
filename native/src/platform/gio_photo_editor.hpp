// The Linux desktop's photo editors, through GIO: the programs recommended for the photo's
// content type, plus Flatpak installs whose exported entries the session may not list, and
// starting one on a file through GAppInfo (no shell is involved).
#pragma once

#include <optional>
#include <string>

#include "platform/platform.hpp"

namespace albora {

std::optional<PhotoEditor> gio_find_photo_editor(const std::string& path);
PlatformError gio_open_in_editor(const PhotoEditor& editor, const std::string& path);

}  // namespace albora

// Where Adobe Photoshop sits in a macOS applications folder: a bundle named "Adobe Photoshop…
// .app" at the top, or one level down in a versioned folder such as "Adobe Photoshop 2025".
#pragma once

#include <optional>
#include <string>

namespace albora {

// The bundle's full path, or none. Entries are taken in the order the file system lists them;
// unreadable entries and names that are not UTF-8 are skipped.
std::optional<std::string> find_photoshop(const std::string& applications_folder);

}  // namespace albora

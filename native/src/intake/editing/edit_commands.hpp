// Opening a photo's original in the desktop's photo editor:
//   edit_in_photoshop {path}   -> null, once the editor has been started      (inline)
//   photo_editor_name {path}   -> the editor's name for the menu, or null      (task)
// The first keeps its historical name; it starts whichever photo editor the platform finds.
#pragma once

#include "shell/dispatcher.hpp"

namespace albora {

inline constexpr const char* kFileNotFoundText = "File not found on disk";
inline constexpr const char* kNoPhotoEditorText = "No photo editor was found on this computer";

Reply edit_in_photoshop(const Call& call, Services& services);
Reply photo_editor_name(const Call& call, Services& services);

void register_edit_commands(CommandTable& table);

}  // namespace albora

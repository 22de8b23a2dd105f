// export_rendition {path, longSide}: one photo of an export, read from disk and decoded by the
// rendition engine at the long side its frame needs (0: its own size), upright; the reply is
// the image file's bytes (JPEG, or PNG with transparency). A task: decoding is blocking work.
#pragma once

#include "shell/dispatcher.hpp"

namespace albora {

Reply export_rendition_command(const Call& call, Services& services);

void register_export_rendition_command(CommandTable& table);

}  // namespace albora

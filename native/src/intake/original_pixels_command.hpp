// `original_pixels`: the upright pixel size of each photo on disk, read from its file's header
// without decoding, one answer element per path, in order ({width, height}, or null when the
// header gives none). A task command: it reads files.
#pragma once

#include "shell/dispatcher.hpp"

namespace albora {

void register_original_pixels_command(CommandTable& table);

}  // namespace albora

// The two commands that expose the rendition engine: `import_renditions` (a photo on disk,
// through the cache) and `import_renditions_from_bytes` (a photo's bytes, always built anew).
// Both are task commands: the shell runs them on its blocking worker pool.
#pragma once

#include "shell/dispatcher.hpp"

namespace albora {

void register_rendition_commands(CommandTable& table);

}  // namespace albora

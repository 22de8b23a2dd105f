// The commands that expose the rendition engine: `import_renditions` (a photo on disk, through
// the cache) and `import_renditions_from_bytes` (a photo's bytes, always built anew), both task
// commands that the shell runs on its blocking worker pool; and `prepare_renditions`, with which
// an import announces its photos so that they are read ahead into the cache.
#pragma once

#include "shell/dispatcher.hpp"

namespace albora {

void register_rendition_commands(CommandTable& table);

}  // namespace albora

// `photo_facts`: capture times, modification times and focal points of photos on disk, one
// answer element per path, in order. A task command: it may read renditions from the cache.
#pragma once

#include "shell/dispatcher.hpp"

namespace albora {

void register_photo_facts_command(CommandTable& table);

}  // namespace albora

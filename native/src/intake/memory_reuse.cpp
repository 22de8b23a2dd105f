#include "intake/memory_reuse.hpp"

#include <malloc.h>

namespace albora {

void keep_freed_memory_for_reuse() {
  // Large blocks come from the heap instead of private mappings (which are unmapped on free),
  // and up to 256 MiB of free memory at the top of the heap stays with the process.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace albora

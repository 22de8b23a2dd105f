// Keeps freed memory in the process for reuse. Touching fresh pages can be expensive (about
// 7 ms per MiB measured on a virtual machine): a photo's decoded pixels (tens of MiB) and a
// 32 MiB command body or reply would otherwise get new pages from the system, and pay that,
// every time.
#pragma once

namespace albora {

// Call first thing in main(), before any thread starts.
void keep_freed_memory_for_reuse();

}  // namespace albora

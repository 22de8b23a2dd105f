// A reply body for WebKit that hands out its bytes in bursts.
//
// WebKit reads a scheme reply 8 KiB at a time with g_input_stream_read_async, and a
// GMemoryInputStream completes each read in a later main-loop iteration: a 32 MiB reply costs
// 4,096 iterations (and a tiny reply three), which capped replies at about 20 MB/s. This
// stream completes reads at once, looping instead of recursing when WebKit asks for the next
// piece from inside the completion, and lets the main loop run between bursts of a few MiB so
// the window stays responsive during a large reply.
#pragma once

#include <gio/gio.h>

namespace albora {

// Takes a reference to `bytes`; the data is not copied.
GInputStream* burst_input_stream_new(GBytes* bytes);

}  // namespace albora

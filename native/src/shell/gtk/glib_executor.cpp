/*
 * Hands closures to the GLib main loop through its C interface, as heap copies freed by the
 * destroy callback.
 */
#include "shell/gtk/glib_executor.hpp"

#include <glib.h>

#include <cstdio>

#include "shell/guarded.hpp"

namespace albora {

void GlibExecutor::run_on_main(std::function<void()> work) {
  using Work = std::function<void()>;
  // A caller that already owns the default context has its work run before this call returns.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        // Nothing may unwind through GLib's C frames.
        if (auto failure = run_guarded(*static_cast<Work*>(data), "unknown failure")) {
          std::fprintf(stderr, "albora: work on the event thread failed: %s\n", failure->c_str());
        }
        return G_SOURCE_REMOVE;
      },
      new Work(std::move(work)), [](gpointer data) { delete static_cast<Work*>(data); });
}

}  // namespace albora

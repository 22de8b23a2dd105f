#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace albora {

// Whether the web view should composite its layers with OpenGL. Without a GPU, OpenGL is
// Mesa's software rasteriser, and compositing through it costs several times the CPU of
// WebKit's own non-accelerated painting (an import of 300 photos spent more time drawing
// the progress animation than making thumbnails). So acceleration stays on only when a GPU
// render node exists and software GL is not forced.
struct RenderingEnvironment {
  /** Names of the entries of /dev/dri (empty when it does not exist). */
  std::function<std::vector<std::string>()> dri_entries;
  /** An environment variable, or nothing when unset. */
  std::function<std::optional<std::string>(std::string_view)> variable;
};

bool prefer_accelerated_compositing(const RenderingEnvironment& environment);

/** The environment of this process. */
RenderingEnvironment system_rendering_environment();

}  // namespace albora

// The faces the interface bundles, read from its files compiled into the executable: every
// @font-face rule of its style sheets, with the files its urls name.
#pragma once

#include <span>

#include "output/compositor/text/print_fonts.hpp"
#include "shell/embedded_files.hpp"

namespace albora::output {

void add_embedded_faces(PrintFonts& fonts, std::span<const EmbeddedFile> files);

}  // namespace albora::output

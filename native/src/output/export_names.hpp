// File names inside the export folder. The interface sends bare names; only names of export
// files are written, so the page can neither leave the chosen folder nor plant a dot file or a
// script in it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace albora {

// `name` itself when it names an export file: a ".jpg", ".png" or ".pdf" ending (any case)
// after a stem, no leading dot, no path separator ("/" or "\\"). None otherwise: ".bashrc",
// "../x.jpg", "a/b.jpg", "x.sh".
std::optional<std::string> export_file_name(std::string_view name);

// Keep-both candidate n (2, 3, …) for a taken name: "spread_3 (2).jpg"; without an extension
// (no dot, or only a leading one) "notes (2)". A stem that is not valid UTF-8 becomes "file".
std::string keep_both_name(std::string_view name, unsigned n);

}  // namespace albora

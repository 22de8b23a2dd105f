// File names inside the export folder: the interface sends bare names, and only their last
// path component is ever used, so nothing can be written outside the chosen folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace albora {

// The last component of `name` taken as a path ("sub/cover.jpg" -> "cover.jpg"), or none when
// that is not a normal name: empty, "..", or a root ("/"). "." components are skipped, as a
// path reads them.
std::optional<std::string> export_file_name(std::string_view name);

// Keep-both candidate n (2, 3, …) for a taken name: "spread_3 (2).jpg"; without an extension
// (no dot, or only a leading one) "notes (2)". A stem that is not valid UTF-8 becomes "file".
std::string keep_both_name(std::string_view name, unsigned n);

}  // namespace albora

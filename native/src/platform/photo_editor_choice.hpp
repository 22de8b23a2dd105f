// Choosing the photo editor among the programs the desktop offers for a photo's type: the
// desktop lists viewers, browsers and editors alike, and only an editor makes sense for the
// round trip.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace albora {

struct EditorCandidate {
  std::string id;          // desktop entry id ("org.gimp.GIMP.desktop") or file path
  std::string executable;  // the program it starts, as written in the entry
  std::string categories;  // the entry's categories, ";"-separated
};

// The index of the best editor, keeping the desktop's order among equals: well-known photo
// editors first, then other raster or photography programs that are not mere viewers. None
// when no candidate edits photos.
std::optional<std::size_t> choose_photo_editor(const std::vector<EditorCandidate>& candidates);

}  // namespace albora

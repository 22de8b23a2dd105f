// The name `begin_save` answers with: the chosen file's name without its last extension.
#pragma once

#include <string>
#include <string_view>

namespace albora {

// "/a/Trip.v2.album" -> "Trip.v2"; ".album" -> ".album" (a leading dot alone is no extension);
// "album" when the path has no last component or that component is not valid UTF-8.
std::string file_stem_or_album(std::string_view path);

}  // namespace albora

// Content-Type by file name, for the embedded interface files and for local files.
#pragma once

#include <string_view>

namespace albora {

// "text/html; charset=utf-8" for "index.html", "image/jpeg" for "a.JPG";
// "application/octet-stream" for anything unknown.
std::string_view content_type_for(std::string_view file_name);

}  // namespace albora

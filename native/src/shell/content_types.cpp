/*
 * Finds a file's type from the text after the last dot of its last path segment, lower-cased and
 * compared with a fixed table. The file itself is not opened, so the answer says nothing about its
 * content. The returned views point at string literals and stay valid for the whole run.
 */
#include "shell/content_types.hpp"

#include <array>
#include <string>
#include <utility>

namespace albora {

std::string_view content_type_for(std::string_view file_name) {
  // Keep the count equal to the rows: a larger one adds empty pairs, and a name ending in a dot
  // would match one and get an empty type.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 38> kTypes{{
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"txt", "text/plain; charset=utf-8"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"webp", "image/webp"},
      {"gif", "image/gif"},
      {"bmp", "image/bmp"},
      {"tif", "image/tiff"},
      {"tiff", "image/tiff"},
      {"ico", "image/x-icon"},
      {"avif", "image/avif"},
      {"heic", "image/heic"},
      {"heif", "image/heif"},
      {"hif", "image/heif"},
      {"dng", "image/x-adobe-dng"},
      {"cr2", "image/x-canon-cr2"},
      {"cr3", "image/x-canon-cr3"},
      {"nef", "image/x-nikon-nef"},
      {"arw", "image/x-sony-arw"},
      {"raf", "image/x-fuji-raf"},
      {"orf", "image/x-olympus-orf"},
      {"rw2", "image/x-panasonic-rw2"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"wasm", "application/wasm"},
      {"pdf", "application/pdf"},
      {"album", "application/octet-stream"},
      {"xml", "application/xml"},
  }};
  // The folder part goes first, or "a.b/readme" would yield the extension "b/readme".
  const auto slash = file_name.rfind('/');
  if (slash != std::string_view::npos) file_name = file_name.substr(slash + 1);
  const auto dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(file_name.substr(dot + 1));
  // Only ASCII letters change, independent of the locale: "JPG" becomes "jpg".
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& [known, type] : kTypes) {
    if (known == ext) return type;
  }
  return "application/octet-stream";
}

}  // namespace albora

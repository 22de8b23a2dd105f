/*
 * Decides which bare names may be written as export files and builds the numbered names tried when
 * one is taken.
 */
#include "output/export_names.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "shell/utf8.hpp"

namespace albora {

std::optional<std::string> export_file_name(std::string_view name) {
  static constexpr std::array<std::string_view, 3> kExtensions = {".jpg", ".png", ".pdf"};
  if (name.empty() || name.front() == '.' || name.find_first_of("/\\") != std::string_view::npos) return std::nullopt;
  // The last dot decides: "x.jpg.sh" is judged by ".sh" and refused.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  // Only this copy is lowered, so "A.JPG" passes and keeps its spelling.
  std::string ending(name.substr(dot));
  std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (std::find(kExtensions.begin(), kExtensions.end(), ending) == kExtensions.end()) return std::nullopt;
  return std::string(name);
}

std::string keep_both_name(std::string_view name, unsigned n) {
  // With n = 2, "a.b.jpg" splits at its last dot into "a.b" and "jpg", giving "a.b (2).jpg".
  const std::size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot != 0;
  std::string_view stem = has_extension ? name.substr(0, dot) : name;
  std::string out = is_valid_utf8(stem) ? std::string(stem) : std::string("file");
  out += " (" + std::to_string(n) + ")";
  if (has_extension) {
    out += '.';
    out += name.substr(dot + 1);
  }
  return out;
}

}  // namespace albora

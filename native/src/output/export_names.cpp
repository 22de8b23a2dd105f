#include "output/export_names.hpp"

#include "shell/utf8.hpp"

namespace albora {

std::optional<std::string> export_file_name(std::string_view name) {
  std::string_view last;
  std::size_t at = 0;
  while (at <= name.size()) {
    std::size_t slash = name.find('/', at);
    if (slash == std::string_view::npos) slash = name.size();
    std::string_view part = name.substr(at, slash - at);
    if (!part.empty() && part != ".") last = part;
    at = slash + 1;
  }
  if (last.empty() || last == "..") return std::nullopt;
  return std::string(last);
}

std::string keep_both_name(std::string_view name, unsigned n) {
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

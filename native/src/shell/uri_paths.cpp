/*
 * Takes addresses apart by fixed prefix first and decodes only the remainder, so an escaped
 * character never counts as address syntax. The file-scheme functions mirror each other: what
 * file_url_for_path writes, file_path_from_url reads back for an absolute path.
 */
#include "shell/uri_paths.hpp"

namespace albora {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both digits must exist: in "%4" the second would be at index 2, equal to the size.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // For "%2F" this is 2 * 16 + 15 = 47, a slash.
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // A NUL would cut the path short once it is passed on as a C string.
    if (c == '\0') return std::nullopt;
    out.push_back(c);
  }
  return out;
}

std::optional<std::string> command_name_from_path(std::string_view path) {
  constexpr std::string_view kPrefix = "/ipc/";
  if (!path.starts_with(kPrefix)) return std::nullopt;
  auto name = percent_decode(path.substr(kPrefix.size()));
  if (!name || name->empty()) return std::nullopt;
  return name;
}

std::optional<std::string> file_path_from_url(std::string_view url) {
  const std::string prefix = std::string(kFileScheme) + "://localhost/";
  if (!url.starts_with(prefix)) return std::nullopt;
  std::string_view rest = url.substr(prefix.size());
  // A query (the interface's "?v=" cache breaker) or fragment is not part of the path.
  rest = rest.substr(0, rest.find_first_of("?#"));
  // Decoding comes after the cut, so a "%3F" in a file name stays part of the name.
  auto path = percent_decode(rest);
  if (!path || path->empty()) return std::nullopt;
  // The prefix has already consumed the slash of a plain path, leaving "home/a.jpg"; the encoded
  // form "%2Fhome%2Fa.jpg" brings its own.
  if (path->front() != '/') path->insert(path->begin(), '/');
  return path;
}

std::string percent_encode(std::string_view text, std::string_view plain) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Unsigned, so that a byte such as 0xC3 indexes kHex with 12 and 3 rather than a negative
  // number.
  for (unsigned char c : text) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      (c != 0 && plain.find(static_cast<char>(c)) != std::string_view::npos);
    if (kept) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string file_url_for_path(std::string_view absolute_path) {
  return std::string(kFileScheme) + "://localhost/" + percent_encode(absolute_path, "-_.!~*'()");
}

}  // namespace albora

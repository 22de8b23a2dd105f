/*
 * Turns a size header's text into a 32-bit number, or gives the fallback when the header is absent
 * or does not parse.
 */
#include "intake/size_header.hpp"

#include <string>

namespace albora::intake {

std::optional<std::uint32_t> parse_size_header(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (unsigned char c : text) {
    if (c != '\t' && (c < 32 || c > 126)) return std::nullopt;
  }
  if (text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the 64-bit value cannot wrap however long the text is;
    // 4294967295 passes, 4294967296 does not.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::uint32_t size_header_or(const std::string* header, std::uint32_t fallback) {
  if (!header) return fallback;
  return parse_size_header(*header).value_or(fallback);
}

}  // namespace albora::intake

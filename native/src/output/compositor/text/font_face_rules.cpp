/*
 * Reads the few parts of CSS the print fonts need: @font-face blocks and font-family lists. The
 * parser looks for each block by text search, splits its body into declarations and fills one rule
 * from those it knows. Splitting ignores separators inside quotes and parentheses, which keeps a
 * data url or a quoted name in one piece. Bad values fall back to a default or are skipped;
 * nothing here reports an error.
 */
#include "output/compositor/text/font_face_rules.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace albora::output {
namespace {

// Returns a view into the same text, so the caller's string must outlive it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Splits at `separator` outside quotes and parentheses.
std::vector<std::string_view> split_outside(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  char quote = 0;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (quote) {
      // Skips the escaped character, so \" inside a quoted name does not end the quote.
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // A stray closing parenthesis must not push the depth below 0, or later separators would no
      // longer split.
      depth = std::max(0, depth - 1);
    } else if (c == separator && depth == 0) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  // The last part is added even when empty, so the result has at least one entry and callers must
  // cope with blank parts.
  parts.push_back(s.substr(start));
  return parts;
}

// Blanks inside quotes are kept, while an unquoted name is trimmed. A backslash gives way to the
// character after it: a\,b becomes a,b.
std::string unquote(std::string_view s) {
  s = trim(s);
  std::string out;
  const bool quoted = s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front();
  if (quoted) s = s.substr(1, s.size() - 2);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) ++i;
    out.push_back(s[i]);
  }
  return quoted ? out : std::string(trim(out));
}

// Text that is not wholly a number counts as 400, and numbers are held to 1 to 1000, so 1200
// becomes 1000.
int weight_of(std::string_view word) {
  word = trim(word);
  if (word == "normal") return 400;
  if (word == "bold") return 700;
  int value = 400;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return 400;
  return std::clamp(value, 1, 1000);
}

// At most six digits are taken, so the value cannot exceed 0xFFFFFF. False also covers trailing
// characters that are not hex digits.
bool hex_of(std::string_view s, std::uint32_t& value) {
  if (s.empty() || s.size() > 6) return false;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, 16);
  return error == std::errc() && end == s.data() + s.size();
}

// Handles a single point, a span and a wildcard; a malformed part is skipped and the others still
// count.
void read_unicode_range(std::string_view value, FontFaceRule& rule) {
  for (std::string_view part : split_outside(value, ',')) {
    part = trim(part);
    if (part.size() < 3 || (part[0] != 'U' && part[0] != 'u') || part[1] != '+') continue;
    part.remove_prefix(2);
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    const std::size_t dash = part.find('-');
    if (dash != std::string_view::npos) {
      if (!hex_of(part.substr(0, dash), low) || !hex_of(part.substr(dash + 1), high)) continue;
    } else if (part.find('?') != std::string_view::npos) {
      std::string lo(part);
      std::string hi(part);
      std::replace(lo.begin(), lo.end(), '?', '0');
      std::replace(hi.begin(), hi.end(), '?', 'F');
      if (!hex_of(lo, low) || !hex_of(hi, high)) continue;
    } else if (!hex_of(part, low)) {
      continue;
    } else {
      high = low;
    }
    if (low <= high && high <= 0x10FFFF) rule.unicode_range.emplace_back(low, high);
  }
}

std::string first_url(std::string_view src) {
  const std::size_t at = src.find("url(");
  if (at == std::string_view::npos) return {};
  const std::size_t end = src.find(')', at);
  if (end == std::string_view::npos) return {};
  return unquote(src.substr(at + 4, end - at - 4));
}

}  // namespace

std::vector<FontFaceRule> parse_font_face_rules(std::string_view css) {
  std::vector<FontFaceRule> rules;
  std::size_t at = 0;
  while ((at = css.find("@font-face", at)) != std::string_view::npos) {
    const std::size_t open = css.find('{', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = css.find('}', open);
    if (close == std::string_view::npos) break;
    FontFaceRule rule;
    for (std::string_view declaration : split_outside(css.substr(open + 1, close - open - 1), ';')) {
      const std::size_t colon = declaration.find(':');
      if (colon == std::string_view::npos) continue;
      const std::string name = lower(trim(declaration.substr(0, colon)));
      const std::string_view value = trim(declaration.substr(colon + 1));
      if (name == "font-family") {
        rule.family = unquote(value);
      } else if (name == "font-style") {
        rule.italic = lower(value).starts_with("italic") || lower(value).starts_with("oblique");
      } else if (name == "font-weight") {
        // Two words give the range of a variable font: "100 900" is 100 to 900. One word sets both
        // ends, and a reversed pair such as "bold 100" is swapped to 100 to 700.
        const std::size_t space = value.find_first_of(" \t");
        rule.weight_low = weight_of(value.substr(0, space));
        rule.weight_high = space == std::string_view::npos ? rule.weight_low : weight_of(value.substr(space));
        if (rule.weight_high < rule.weight_low) std::swap(rule.weight_low, rule.weight_high);
      } else if (name == "src") {
        rule.url = first_url(value);
      } else if (name == "unicode-range") {
        read_unicode_range(value, rule);
      }
    }
    if (!rule.family.empty() && !rule.url.empty()) rules.push_back(std::move(rule));
    // The search resumes after the closing brace, so each block is read once and the loop moves
    // forward.
    at = close + 1;
  }
  return rules;
}

std::vector<std::string> parse_family_list(std::string_view list) {
  std::vector<std::string> names;
  for (std::string_view part : split_outside(list, ',')) {
    std::string name = unquote(part);
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace albora::output

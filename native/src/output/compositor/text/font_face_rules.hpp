// The @font-face rules of a style sheet: which file the web view draws a family at a weight
// and style from, and for which characters. The printed title takes its faces from the same
// rules, so both pick the same file for every character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace albora::output {

struct FontFaceRule {
  std::string family;
  int weight_low = 400;
  int weight_high = 400;
  bool italic = false;
  // The first url() of `src`, as written.
  std::string url;
  // Inclusive code point ranges; empty means every character.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> unicode_range;
};

// Rules without a family or a url are left out; unknown descriptors are ignored.
std::vector<FontFaceRule> parse_font_face_rules(std::string_view css);

// A CSS font-family list as names: quotes removed, escapes resolved, empty names dropped.
std::vector<std::string> parse_family_list(std::string_view list);

}  // namespace albora::output

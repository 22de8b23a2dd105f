// Reading the size headers of import_renditions_from_bytes ("x-thumb-max", "x-display-max").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace albora::intake {

constexpr std::uint32_t kDefaultThumbMax = 400;
constexpr std::uint32_t kDefaultDisplayMax = 1600;

// The value of a size header: a non-empty text of visible ASCII or tabs that is an unsigned
// 32-bit decimal number, optionally with a leading "+". Anything else is no value.
std::optional<std::uint32_t> parse_size_header(std::string_view text);

// The header's value, or `fallback` when it is absent (null) or not a valid size; a bad
// header never fails the request.
std::uint32_t size_header_or(const std::string* header, std::uint32_t fallback);

}  // namespace albora::intake

// What the album designer needs to know of a photo on disk besides its renditions: when it was
// taken (EXIF, else the file's modification time) and its most interesting point (from the
// rendition the import cached, so the original is not decoded again).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "intake/attention/attention_focus.hpp"

namespace albora::intake {

struct PhotoFacts {
  std::optional<std::int64_t> captured_ms;  // EXIF capture time
  std::optional<std::int64_t> modified_ms;  // the file's modification time
  std::optional<Focus> focus;
};

// Never fails as a whole: what cannot be read is left out.
PhotoFacts read_photo_facts(const std::string& path, std::uint32_t thumb_max, const std::string& cache_directory);

}  // namespace albora::intake

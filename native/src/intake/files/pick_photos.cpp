#include "intake/files/pick_photos.hpp"

#include <sys/stat.h>

#include <cstdint>

#include "shell/services.hpp"

namespace albora {

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    std::uint32_t min;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;  // cut off mid-character
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are not text.
    if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    i += extra + 1;
  }
  return true;
}

namespace {

std::string_view last_component(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::uint64_t size_or_zero(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

Reply pick_photos(const Call&, Services& services) {
  PickFilesRequest request;
  request.filters.push_back({"Images", {"jpg", "jpeg", "png", "webp", "tiff"}});
  return picked_file_records(services.platform.pick_files(request));
}

}  // namespace

Json picked_file_records(const std::vector<std::string>& paths) {
  Json records = Json::array();
  for (const auto& path : paths) {
    const std::string_view name = last_component(path);
    if (name.empty() || name == "." || name == "..") continue;
    if (!is_valid_utf8(path)) continue;
    records.push_back({{"path", path}, {"name", std::string(name)}, {"size", size_or_zero(path)}});
  }
  return records;
}

void register_pick_photos_command(CommandTable& table) { table.add("pick_photos", Mode::Task, pick_photos); }

}  // namespace albora

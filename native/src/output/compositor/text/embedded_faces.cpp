#include "output/compositor/text/embedded_faces.hpp"

#include <string>

namespace albora::output {
namespace {

// A url of a style sheet at `sheet` ("/assets/index.css") as a path of the table.
std::string resolve(const std::string& sheet, const std::string& url) {
  if (url.starts_with("/")) return url;
  std::string base = sheet.substr(0, sheet.rfind('/') + 1);
  std::string rest = url.starts_with("./") ? url.substr(2) : url;
  while (rest.starts_with("../") && base.size() > 1) {
    rest = rest.substr(3);
    base = base.substr(0, base.rfind('/', base.size() - 2) + 1);
  }
  return base + rest;
}

}  // namespace

void add_embedded_faces(PrintFonts& fonts, std::span<const EmbeddedFile> files) {
  for (const EmbeddedFile& file : files) {
    if (!file.path.ends_with(".css")) continue;
    const Bytes sheet_bytes = decompress_embedded(file);
    std::vector<FontFaceRule> rules = parse_font_face_rules({reinterpret_cast<const char*>(sheet_bytes.data()), sheet_bytes.size()});
    // The interface registers the bundled variable Fraunces a second time as 'Fraunces', the
    // family its cover preset names (styling/frauncesFaces.ts); the printed title does the same.
    const std::size_t count = rules.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (rules[i].family == "Fraunces Variable") {
        FontFaceRule again = rules[i];
        again.family = "Fraunces";
        rules.push_back(std::move(again));
      }
    }
    const std::string sheet(file.path);
    fonts.add_faces(rules, [&](const std::string& url) -> std::optional<Bytes> {
      const EmbeddedFile* face = find_embedded(files, resolve(sheet, url));
      if (!face) return std::nullopt;
      return decompress_embedded(*face);
    });
  }
}

}  // namespace albora::output

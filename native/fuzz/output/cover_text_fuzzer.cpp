// libFuzzer target for the cover title: uploaded font bytes and title plans (see
// cover_text_input.hpp for the input's shape).
#include <cstdint>
#include <fstream>
#include <iterator>

#include "cover_text_input.hpp"

namespace {

std::shared_ptr<albora::output::PrintFonts> fonts() {
  static auto made = [] {
    auto fonts = std::make_shared<albora::output::PrintFonts>(false);
    const std::string folder = ALBORA_FONT_PACKAGES_DIR "/@fontsource/marcellus/files/";
    const std::vector<albora::output::FontFaceRule> rules = {{"Marcellus", 400, 400, false, "marcellus-latin-400-normal.woff2", {}}};
    fonts->add_faces(rules, [&](const std::string& url) -> std::optional<albora::Bytes> {
      std::ifstream in(folder + url, std::ios::binary);
      if (!in) return std::nullopt;
      return albora::Bytes(std::istreambuf_iterator<char>(in), {});
    });
    return fonts;
  }();
  return made;
}

}  // namespace

// Cairo and fontconfig keep process-wide font caches (and the print fonts above live until
// exit): what they still hold at exit is no leak of an input.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libcairo.so\nleak:libpango\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  albora::output::paint_cover_text_input(fonts(), {data, size});
  return 0;
}

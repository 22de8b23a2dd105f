// The fonts the printed cover title is drawn with, in a fontconfig configuration of its own:
// the installed fonts, the faces the interface bundles (under the families, weights, styles
// and character ranges its style sheets give them, so the same file draws each character), and
// fonts the user uploaded, under the content alias the page registers them by. Font files are
// outside bytes: each is read by FreeType first, and only a whole, scalable font is kept, as a
// plain OpenType file in a private folder this object made (never a path the page names).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include <pango/pango.h>

#include "output/compositor/text/font_face_rules.hpp"
#include "shell/command.hpp"

typedef struct _FcConfig FcConfig;

namespace albora::output {

// Largest font file kept (a full CJK face is about 20 MB).
inline constexpr std::size_t kMaxPrintFontBytes = 32u << 20;

// The family the interface registers an uploaded font under: a hash of its data address (the
// whole "data:…;base64,…" text), so the name follows the content.
std::string uploaded_font_alias(std::string_view data_url);

class PrintFonts {
 public:
  // With `installed_fonts` the configuration starts from the system's (FONTCONFIG_FILE and
  // friends); without, it holds only the faces added here (tests, fuzzing). Throws CommandError
  // when the private folder or the configuration cannot be made.
  explicit PrintFonts(bool installed_fonts);
  ~PrintFonts();
  PrintFonts(const PrintFonts&) = delete;
  PrintFonts& operator=(const PrintFonts&) = delete;

  // Adds the faces of `rules`; `read(url)` gives a face file's bytes, none when it has none.
  // A face that cannot be read is skipped. Gives how many were added.
  int add_faces(std::span<const FontFaceRule> rules, const std::function<std::optional<Bytes>(const std::string&)>& read);

  // Keeps an uploaded font from its data address and gives the family it is drawn under.
  // Throws CommandError for anything but a base64 data address of a whole scalable font.
  std::string register_upload(std::string_view data_url);
  bool has_upload(const std::string& alias);

  // Runs `draw` with the font map while no face is being added.
  void with_font_map(const std::function<void(PangoFontMap*)>& draw);

 private:
  bool add_face(const Bytes& bytes, const FontFaceRule& rule);

  std::mutex mutex_;
  std::filesystem::path folder_;
  FcConfig* config_ = nullptr;
  PangoFontMap* map_ = nullptr;
  std::set<std::string> uploads_;
  std::set<std::string> kept_files_;
};

}  // namespace albora::output

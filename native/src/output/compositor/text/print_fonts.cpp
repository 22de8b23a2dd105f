/*
 * Keeps a private fontconfig configuration and the Pango font map that reads it, and adds faces
 * from style sheets and uploads. Each added font is unpacked to a plain file in a private folder,
 * queried by fontconfig, then renamed to the family its rule gives and put in the application font
 * set. After a change the font map is told, so that it forgets what it had looked up before. One
 * mutex guards the maps, sets and drawing, and the folder is removed with the object.
 */
#include "output/compositor/text/print_fonts.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fcfreetype.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

namespace albora::output {
namespace {

// Lower-case digits with no padding: 35 gives "z" and 36 gives "10".
std::string base36(std::uint32_t value) {
  if (value == 0) return "0";
  std::string out;
  while (value) {
    const int digit = static_cast<int>(value % 36);
    out.insert(out.begin(), static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10));
    value /= 36;
  }
  return out;
}

// The 32-bit FNV-1a hash, which relies on unsigned multiplication wrapping. Different start values
// give the two hashes in an alias.
std::uint32_t fnv(std::string_view text, std::uint32_t start) {
  std::uint32_t hash = start;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x01000193u;
  }
  return hash;
}

// The font as a plain OpenType file: FreeType reads TrueType, OpenType, WOFF and WOFF2 alike and
// hands back the whole font (decompressed), which HarfBuzz and fontconfig then read as well.
std::optional<Bytes> as_plain_font(const Bytes& bytes) {
  if (bytes.empty() || bytes.size() > kMaxPrintFontBytes) return std::nullopt;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return std::nullopt;
  std::optional<Bytes> plain;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) == 0) {
    FT_ULong length = 0;
    // Tag 0 asks for the whole font. The first call, without a buffer, only reports the length, so
    // it can be checked before memory is taken; bitmap-only fonts are refused.
    if (FT_IS_SFNT(face) && FT_IS_SCALABLE(face) && face->num_glyphs > 0 &&
        FT_Load_Sfnt_Table(face, 0, 0, nullptr, &length) == 0 && length > 12 && length <= 4 * kMaxPrintFontBytes) {
      Bytes out(length);
      if (FT_Load_Sfnt_Table(face, 0, 0, out.data(), &length) == 0 && length == out.size()) plain = std::move(out);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return plain;
}

std::filesystem::path make_private_folder() {
  const char* runtime = g_get_user_runtime_dir();
  // mkdtemp replaces the X characters in `pattern` itself, so the string returned below is the
  // real path.
  std::string pattern = std::string(runtime && *runtime ? runtime : g_get_tmp_dir()) + "/albora-print-fonts-XXXXXX";
  if (!mkdtemp(pattern.data())) throw CommandError{"Could not make a folder for the print fonts"};
  return pattern;
}

// Checked beforehand because g_base64_decode skips characters it does not know instead of failing.
bool valid_base64(std::string_view s) {
  if (s.empty() || s.size() % 4 != 0) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // Padding may stand only in the last two places, and nothing but padding may follow it: "QQ=="
    // passes, "QQ=Q" does not.
    const bool pad = c == '=' && i + 2 >= s.size() && (i + 1 == s.size() || s[i + 1] == '=');
    if (!(g_ascii_isalnum(c) || c == '+' || c == '/' || pad)) return false;
  }
  return true;
}

}  // namespace

// Built from the whole address, not the decoded bytes, so the same font under another media type
// gets another alias.
std::string uploaded_font_alias(std::string_view data_url) {
  return "albora-upload-" + base36(static_cast<std::uint32_t>(data_url.size())) + "-" + base36(fnv(data_url, 0x811c9dc5u)) +
         base36(fnv(data_url, 0x01000193u));
}

PrintFonts::PrintFonts(bool installed_fonts) {
  folder_ = make_private_folder();
  config_ = installed_fonts ? FcInitLoadConfigAndFonts() : FcConfigCreate();
  if (!config_) throw CommandError{"Could not load the font configuration"};
  // The configuration is this object's alone: it is never rescanned behind its back.
  FcConfigSetRescanInterval(config_, 0);
  // Adding the (still empty) private folder makes the set of application fonts the faces join.
  if (!FcConfigGetFonts(config_, FcSetApplication)) {
    FcConfigAppFontAddDir(config_, reinterpret_cast<const FcChar8*>(folder_.c_str()));
  }
  if (!FcConfigGetFonts(config_, FcSetApplication)) throw CommandError{"Could not make the print font set"};
  // The FreeType kind is asked for because only a fontconfig-based map can take the configuration
  // set below.
  map_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (!map_) throw CommandError{"Could not make a font map"};
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map_), config_);
}

PrintFonts::~PrintFonts() {
  if (map_) g_object_unref(map_);
  if (config_) FcConfigDestroy(config_);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

// The caller must hold mutex_ and, after a success, tell the font map that its configuration
// changed. False means the bytes are no usable font or the file could not be written.
bool PrintFonts::add_face(const Bytes& bytes, const FontFaceRule& rule) {
  const std::optional<Bytes> plain = as_plain_font(bytes);
  if (!plain) return false;
  gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, plain->data(), plain->size());
  // Named by content, so rules that share a font share one file, written once.
  const std::filesystem::path path = folder_ / (std::string(digest) + ".otf");
  g_free(digest);
  if (!kept_files_.contains(path.string())) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(plain->data()), static_cast<std::streamsize>(plain->size()));
    if (!out.good()) return false;
    kept_files_.insert(path.string());
  }

  FcFontSet* found = FcFontSetCreate();
  int count = 0;
  FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(path.c_str()), static_cast<unsigned>(-1), nullptr, &count, found);
  // A variable font comes as its named instances plus the whole design space: the latter is
  // what CSS uses (any weight in the rule's range); a static font has one pattern.
  FcPattern* chosen = nullptr;
  for (int i = 0; i < found->nfont && !chosen; ++i) {
    FcBool variable = FcFalse;
    if (FcPatternGetBool(found->fonts[i], FC_VARIABLE, 0, &variable) == FcResultMatch && variable) chosen = found->fonts[i];
  }
  if (!chosen && found->nfont > 0) chosen = found->fonts[0];
  if (!chosen) {
    FcFontSetDestroy(found);
    return false;
  }
  // The set owns its patterns and frees them, so the chosen one is copied first.
  FcPattern* pattern = FcPatternDuplicate(chosen);
  FcFontSetDestroy(found);

  // The family, weight and style the style sheet gives the file, not the names inside it.
  for (const char* object : {FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_STYLELANG, FC_FULLNAME, FC_FULLNAMELANG, FC_SLANT}) {
    FcPatternDel(pattern, object);
  }
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(rule.family.c_str()));
  FcPatternAddInteger(pattern, FC_SLANT, rule.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcBool variable = FcFalse;
  FcPatternGetBool(pattern, FC_VARIABLE, 0, &variable);
  if (!variable) {
    FcPatternDel(pattern, FC_WEIGHT);
    // Fontconfig has its own weight scale: CSS 400 becomes 80 and 700 becomes 200. A variable font
    // keeps the weight range read from its file instead.
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(rule.weight_low));
  }
  if (!rule.unicode_range.empty()) {
    FcCharSet* file_chars = nullptr;
    if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &file_chars) == FcResultMatch) {
      FcCharSet* allowed = FcCharSetCreate();
      for (const auto& [low, high] : rule.unicode_range) {
        // Ranges are intersected with the file's own characters, so walking them is bounded
        // by what the file has, not by a range's width.
        for (FcChar32 c = low; c <= high && c <= 0x10FFFF; ++c) {
          if (FcCharSetHasChar(file_chars, c)) FcCharSetAddChar(allowed, c);
          if (c == 0x10FFFF) break;
        }
      }
      FcPatternDel(pattern, FC_CHARSET);
      FcPatternAddCharSet(pattern, FC_CHARSET, allowed);
      FcCharSetDestroy(allowed);
    }
  }
  // The font set takes over the pattern, so it is not destroyed here.
  FcFontSetAdd(FcConfigGetFonts(config_, FcSetApplication), pattern);
  return true;
}

// Returns how many faces were added; a rule whose file is absent or unusable is skipped and the
// rest go on. `read` runs with the lock held.
int PrintFonts::add_faces(std::span<const FontFaceRule> rules, const std::function<std::optional<Bytes>(const std::string&)>& read) {
  std::lock_guard lock(mutex_);
  int added = 0;
  for (const FontFaceRule& rule : rules) {
    const std::optional<Bytes> bytes = read(rule.url);
    if (bytes && add_face(*bytes, rule)) ++added;
  }
  // Told once for the whole batch, and only if something was added.
  if (added) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map_));
  return added;
}

std::string PrintFonts::register_upload(std::string_view data_url) {
  // Base64 spends 4 characters on 3 bytes; the extra 256 leave room for the text before the
  // payload.
  if (data_url.size() > kMaxPrintFontBytes / 3 * 4 + 256) throw CommandError{"The font is too large"};
  const std::string_view marker = ";base64,";
  const std::size_t at = data_url.find(marker);
  if (!data_url.starts_with("data:") || at == std::string_view::npos) throw CommandError{"Not a font data address"};
  for (const char c : data_url.substr(0, at)) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) throw CommandError{"Not a font data address"};
  }
  const std::string payload(data_url.substr(at + marker.size()));
  if (!valid_base64(payload)) throw CommandError{"Not a font data address"};
  gsize length = 0;
  guchar* decoded = g_base64_decode(payload.c_str(), &length);
  Bytes bytes(decoded, decoded + length);
  g_free(decoded);

  const std::string alias = uploaded_font_alias(data_url);
  // The check and the registration share one lock, so two uploads of the same font at once add it
  // only once. Decoding is already done by then.
  std::lock_guard lock(mutex_);
  if (uploads_.contains(alias)) return alias;
  FontFaceRule rule;
  rule.family = alias;
  // Registered as the page registers it: a FontFace without descriptors, normal weight and
  // style (other weights and italic are then made from it, in the browser as by fontconfig).
  rule.weight_low = 400;
  rule.weight_high = 400;
  if (!add_face(bytes, rule)) throw CommandError{"The file is not a font that can be printed"};
  // Recorded only after add_face succeeds, so a refused font is tried afresh next time.
  uploads_.insert(alias);
  pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map_));
  return alias;
}

bool PrintFonts::has_upload(const std::string& alias) {
  std::lock_guard lock(mutex_);
  return uploads_.contains(alias);
}

// The lock is held while `draw` runs, so no other thread can change the fonts during a title. The
// map is meant for use inside the callback only.
void PrintFonts::with_font_map(const std::function<void(PangoFontMap*)>& draw) {
  std::lock_guard lock(mutex_);
  draw(map_);
}

}  // namespace albora::output

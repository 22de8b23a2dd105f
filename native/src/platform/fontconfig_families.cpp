/*
 * Lists font families by asking fontconfig for its scalable fonts and reducing each one to a
 * single name. installed_font_families loads a configuration of its own, passes it to
 * fontconfig_families and destroys it afterwards; a caller with its own configuration can use
 * fontconfig_families directly and keeps ownership. The names that family_name picks point into
 * the font set, so they are copied before the set is freed.
 */
#include "platform/fontconfig_families.hpp"

#include <algorithm>
#include <memory>
#include <string_view>

#include "shell/command.hpp"
#include "shell/utf8.hpp"

namespace albora {
namespace {

bool is_english(const FcChar8* lang) {
  if (!lang) return false;
  const std::string_view code(reinterpret_cast<const char*>(lang));
  // Accepts "en", "en-US" and "en_GB", but not a longer code that merely begins with the same
  // letters, such as "enm".
  return code == "en" || code.starts_with("en-") || code.starts_with("en_");
}

// A font carries its family names with a language each ("familylang", in the same order);
// the first English one is the name users know, else the first name.
const FcChar8* family_name(FcPattern* font) {
  const FcChar8* first = nullptr;
  for (int i = 0;; ++i) {
    FcChar8* family = nullptr;
    // The first index without a family ends the search, so a font with no family at all yields
    // null. Names tagged ja, en give the second; names tagged ja, ko give the first.
    if (FcPatternGetString(font, FC_FAMILY, i, &family) != FcResultMatch) break;
    if (!first) first = family;
    FcChar8* lang = nullptr;
    if (FcPatternGetString(font, FC_FAMILYLANG, i, &lang) == FcResultMatch && is_english(lang)) return family;
  }
  return first;
}

}  // namespace

std::vector<std::string> fontconfig_families(FcConfig* config) {
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(
      FcPatternBuild(nullptr, FC_SCALABLE, FcTypeBool, FcTrue, nullptr), FcPatternDestroy);
  // Listed patterns carry only the properties named here, and family_name needs both.
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
      FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr), FcObjectSetDestroy);
  if (!pattern || !objects) throw CommandError{"Out of memory while listing fonts"};
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
      FcFontList(config, pattern.get(), objects.get()), FcFontSetDestroy);
  std::vector<std::string> names;
  if (!fonts) return names;
  names.reserve(static_cast<std::size_t>(fonts->nfont));
  for (int i = 0; i < fonts->nfont; ++i) {
    const FcChar8* name = family_name(fonts->fonts[i]);
    if (!name) continue;
    std::string text(reinterpret_cast<const char*>(name));
    if (text.empty() || !is_valid_utf8(text)) continue;
    names.push_back(std::move(text));
  }
  std::sort(names.begin(), names.end());
  // unique drops only neighbouring repeats, so the sort must come first.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::vector<std::string> installed_font_families() {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) throw CommandError{"The font configuration could not be loaded"};
  std::vector<std::string> names = fontconfig_families(config);
  FcConfigDestroy(config);
  return names;
}

}  // namespace albora

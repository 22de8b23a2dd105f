// Installed font families through fontconfig: scalable faces only (bitmap faces cannot be
// drawn at a title's size), one name per family, the English name when a font has one.
#pragma once

#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>

namespace albora {

// The families of the fonts `config` knows, sorted by bytes, without repeats. Names that are
// not UTF-8 text are left out: they could not reach the page.
std::vector<std::string> fontconfig_families(FcConfig* config);

// The same for the configuration fontconfig loads by default (FONTCONFIG_FILE and friends).
// Throws CommandError when it cannot be loaded.
std::vector<std::string> installed_font_families();

}  // namespace albora

// Small font files made on the spot for font-listing tests and benchmarks: a TrueType font
// with the family names asked for, and a bitmap (BDF) font.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace albora::test_fonts {

// One family name as the font's name table holds it.
struct FamilyName {
  std::string text;            // UTF-8; Macintosh names must be plain ASCII
  bool macintosh = false;      // platform 1 (Roman) instead of Windows (Unicode)
  std::uint16_t language = 0x0409;  // Windows LCID, or a Macintosh language code
};

// A scalable TrueType font of two empty glyphs ("A" and space) with these family names.
std::vector<std::uint8_t> truetype_font(const std::vector<FamilyName>& families);

// A 8-pixel bitmap font in BDF, which fontconfig lists as not scalable.
std::string bdf_font(const std::string& family);

void write_file(const std::filesystem::path& path, const void* data, std::size_t size);

// A fontconfig configuration that sees only the fonts in `font_dir` and caches in `cache_dir`.
std::string fontconfig_file(const std::filesystem::path& font_dir, const std::filesystem::path& cache_dir);

}  // namespace albora::test_fonts

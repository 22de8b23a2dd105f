/*
 * Runs tables of names through export_file_name, which returns a name unchanged or refuses it with
 * nullopt, and keep_both_name, which builds a numbered variant.
 */
#include <gtest/gtest.h>

#include "output/export_names.hpp"

namespace albora {
namespace {

TEST(ExportFileName, OnlyBareNamesOfExportFiles) {
  struct Case {
    std::string sent;
    std::optional<std::string> name;
  };
  // The last extension decides, in either letter case: archive.tar.png passes and x.jpg.sh does
  // not. A backslash is refused like a slash.
  const Case cases[] = {
      {"spread_1.jpg", "spread_1.jpg"},
      {"cover.jpg", "cover.jpg"},
      {"spread_2.png", "spread_2.png"},
      {"Wedding album.pdf", "Wedding album.pdf"},
      {"spread_3 (2).JPG", "spread_3 (2).JPG"},
      {"archive.tar.png", "archive.tar.png"},
      {".bashrc", std::nullopt},
      {".jpg", std::nullopt},
      {"..", std::nullopt},
      {"../x.jpg", std::nullopt},
      {"a/b.jpg", std::nullopt},
      {"/etc/x.jpg", std::nullopt},
      {"a\\b.jpg", std::nullopt},
      {"x.sh", std::nullopt},
      {"x.jpg.sh", std::nullopt},
      {"x.jpeg", std::nullopt},
      {"notes", std::nullopt},
      {"jpg", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(export_file_name(c.sent), c.name) << c.sent;
}

TEST(KeepBothName, NumbersTheStemAndKeepsTheExtension) {
  struct Case {
    std::string name;
    unsigned n;
    std::string candidate;
  };
  // The number goes before the last dot, but a leading dot starts no extension, so .jpg becomes
  // .jpg (2). A stem that is not valid UTF-8 is replaced by file.
  const Case cases[] = {
      {"spread_3.jpg", 2, "spread_3 (2).jpg"},
      {"spread_3.jpg", 4, "spread_3 (4).jpg"},
      {"archive.tar.gz", 2, "archive.tar (2).gz"},
      {"notes", 2, "notes (2)"},
      {".jpg", 2, ".jpg (2)"},
      {"odd.", 3, "odd (3)."},
      {"\xff\xfe.jpg", 2, "file (2).jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(keep_both_name(c.name, c.n), c.candidate) << c.name;
}

}  // namespace
}  // namespace albora

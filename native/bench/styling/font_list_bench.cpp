// albora_font_list_bench [FAMILIES] [WORK_DIR]
//
// What the first list_system_fonts of a session costs on a machine with many fonts: FAMILIES
// (default 3000) small TrueType fonts of distinct families, with two faces each for a tenth of
// them, seen through a fontconfig configuration of their own. The font cache is built once
// first (fontconfig keeps it across sessions, as on a desktop); then the listing is timed as
// the command runs it: load the configuration, list, pick names, sort.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "platform/fontconfig_families.hpp"
#include "test_fonts.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

static double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int main(int argc, char** argv) {
  const int families = argc > 1 ? std::atoi(argv[1]) : 3000;
  const fs::path work = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "albora-font-bench";
  const fs::path fonts = work / "fonts";
  fs::create_directories(fonts);
  int files = 0;
  for (int i = 0; i < families; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "Bench Family %04d", i);
    const int faces = i % 10 == 0 ? 2 : 1;
    for (int face = 0; face < faces; ++face) {
      const fs::path path = fonts / (std::string(name) + (face ? " Bold" : "") + ".ttf");
      ++files;
      if (fs::exists(path)) continue;
      const auto bytes = albora::test_fonts::truetype_font({{name}});
      albora::test_fonts::write_file(path, bytes.data(), bytes.size());
    }
  }
  const fs::path config = work / "fonts.conf";
  const std::string text = albora::test_fonts::fontconfig_file(fonts, work / "cache");
  albora::test_fonts::write_file(config, text.data(), text.size());
  ::setenv("FONTCONFIG_FILE", config.c_str(), 1);

  auto start = Clock::now();
  const auto first = albora::installed_font_families();
  std::printf("cache build (once per font change): %.0f ms for %d files\n", ms_since(start), files);
  if (static_cast<int>(first.size()) != families) {
    std::fprintf(stderr, "expected %d families, listed %zu\n", families, first.size());
    return 1;
  }

  std::vector<double> runs;
  for (int run = 0; run < 15; ++run) {
    start = Clock::now();
    const auto listed = albora::installed_font_families();
    runs.push_back(ms_since(start));
    if (listed.size() != first.size()) return 1;
  }
  std::sort(runs.begin(), runs.end());
  std::printf("list_system_fonts, %d families (%d files), warm font cache: median %.1f ms, worst %.1f ms (target 200 ms)\n",
              families, files, runs[runs.size() / 2], runs.back());
  return runs[runs.size() / 2] < 200 ? 0 : 2;
}

// Replays the cover text fuzz target's findings (regressions/cover_text_fuzzer): each must be
// drawn or refused without a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cover_text_input.hpp"

namespace albora::output {
namespace {

TEST(CoverTextFuzzRegressions, EveryFindingIsDrawnOrRefused) {
  auto fonts = std::make_shared<PrintFonts>(false);
  const std::filesystem::path folder = std::filesystem::path(ALBORA_COVER_TEXT_REGRESSIONS_DIR) / "cover_text_fuzzer";
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().filename().string().starts_with(".")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const Bytes input(std::istreambuf_iterator<char>(in), {});
    SCOPED_TRACE(entry.path().filename().string());
    paint_cover_text_input(fonts, input);
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace albora::output

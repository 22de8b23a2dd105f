// Replays every plan the fuzzer found trouble with (regressions/print_plan_fuzzer/<file>)
// through the fuzzer's own code: each must now run to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "print_plan_fuzz_input.hpp"

namespace albora::output {
namespace {

TEST(PrintPlanFuzzRegressions, EveryFoundPlanRunsToItsEnd) {
  int replayed = 0;
  for (const auto& file : std::filesystem::directory_iterator(ALBORA_PLAN_FUZZ_REGRESSIONS_DIR)) {
    SCOPED_TRACE(file.path().string());
    std::ifstream in(file.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fuzz::print_plan_input(bytes.data(), bytes.size());
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace albora::output

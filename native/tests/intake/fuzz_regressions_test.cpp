// Replays every input a fuzzer found trouble with (regressions/<target>/<file>) through that
// target's own code, in the ordinary build: each must now run to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "fixtures.hpp"
#include "fuzz_inputs.hpp"
#include "intake/decoders/image_limits.hpp"

namespace albora::intake {
namespace {

const std::map<std::string, std::function<void(const std::uint8_t*, std::size_t)>> kTargets = {
    {"bundle_fuzzer", fuzz::bundle_input}, {"decode_fuzzer", fuzz::decode_input},
    {"jpeg_dc_fuzzer", fuzz::jpeg_dc_input}, {"bmp_fuzzer", fuzz::bmp_input},
    {"exif_fuzzer", fuzz::exif_input}, {"export_fuzzer", fuzz::export_input},
    {"colour_fuzzer", fuzz::colour_input},
    {"heif_fuzzer", fuzz::heif_input}, {"raw_fuzzer", fuzz::raw_input},
};

TEST(FuzzRegressions, EveryFoundInputRunsToItsEnd) {
  const std::filesystem::path root = ALBORA_FUZZ_REGRESSIONS_DIR;
  const std::uint64_t limit = max_image_pixels();
  fuzz::limit_image_size();  // as the fuzzers ran
  int replayed = 0;
  for (const auto& folder : std::filesystem::directory_iterator(root)) {
    if (!folder.is_directory()) continue;
    const auto target = kTargets.find(folder.path().filename().string());
    ASSERT_NE(target, kTargets.end()) << "no fuzz target named " << folder.path();
    for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
      SCOPED_TRACE(file.path().string());
      const test::FileBytes bytes = test::read_file(file.path().string());
      target->second(bytes.data(), bytes.size());
      ++replayed;
    }
  }
  set_max_image_pixels(limit);
  EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace albora::intake

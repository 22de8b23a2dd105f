/*
 * Pins down the order in which a runtime folder is looked for: the build folder, then the place
 * relative to the executable, then the configured folder. The fixture makes a few real
 * directories, but whether a candidate exists is answered from a set of strings supplied by the
 * case. The last test calls the lookup for the running test binary instead, without the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "shell/runtime_folders.hpp"

namespace albora {
namespace {

namespace fs = std::filesystem;

// A build folder and an installed tree side by side; which extension folders exist varies.
class RuntimeFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's tree.
    root = fs::temp_directory_path() / ("albora-runtime-" + std::to_string(::getpid()));
    fs::create_directories(root / "build");
    fs::create_directories(root / "usr/bin");
  }
  void TearDown() override { fs::remove_all(root); }

  RuntimeLayout layout(const fs::path& exe_folder) const {
    return RuntimeLayout{exe_folder.string(), (root / "build").string(), "../lib/x86_64-linux-gnu/albora",
                         (root / "opt/lib/albora").string()};
  }
  // The set matches exact spellings, so a candidate is found only with its ".." resolved: usr/bin
  // with ../lib/x86_64-linux-gnu/albora has to be asked for as usr/lib/x86_64-linux-gnu/albora.
  std::optional<std::string> choose(const fs::path& exe_folder, const std::set<std::string>& existing) const {
    return choose_runtime_folder(layout(exe_folder), "web-extensions",
                                 [&](const std::string& path) { return existing.count(path) > 0; });
  }

  fs::path root;
};

TEST_F(RuntimeFoldersTest, BuildFolderFirstThenBesideTheExecutableThenConfigured) {
  const std::string built = (root / "build/web-extensions").string();
  const std::string beside = (root / "usr/lib/x86_64-linux-gnu/albora/web-extensions").string();
  const std::string configured = (root / "opt/lib/albora/web-extensions").string();
  struct Case {
    fs::path exe_folder;
    std::set<std::string> existing;
    std::optional<std::string> expected;
  };
  // Seen from build, the relative place is root/lib/x86_64-linux-gnu/albora, which is in none of
  // the sets, so {beside, configured} gives configured there.
  const Case cases[] = {
      {root / "build", {built, beside, configured}, built},
      // run from the build folder without a built extension: an installed one still serves
      {root / "build", {beside, configured}, configured},
      {root / "usr/bin", {built, beside, configured}, beside},
      {root / "usr/bin", {built, configured}, configured},
      {root / "usr/bin", {built}, std::nullopt},
      {root / "build", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose(c.exe_folder, c.existing), c.expected) << c.exe_folder;
  }
}

TEST_F(RuntimeFoldersTest, TheBuildFolderCountsOnlyForTheExecutableRunningThere) {
  // The same folder reached by another spelling is still the build folder.
  const std::string built = (root / "build/web-extensions").string();
  // The ".." and the trailing slash must not matter, and the result carries the plain spelling of
  // the build folder.
  EXPECT_EQ(choose(root / "usr/../build/", {built}), built);
  EXPECT_EQ(choose(root / "usr", {built}), std::nullopt);
}

TEST(RuntimeFolders, ThisExecutableFindsNothingThatIsNotThere) {
  EXPECT_EQ(runtime_folder("no-such-folder-of-albora"), std::nullopt);
}

}  // namespace
}  // namespace albora

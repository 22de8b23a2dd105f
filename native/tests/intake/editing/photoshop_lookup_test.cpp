/*
 * Checks which bundle find_photoshop picks out of an applications folder. Each row of the table
 * builds its folders in a fresh temporary directory, runs the search there and compares the answer
 * with a full path below that directory, or with no result at all.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "intake/editing/photoshop_lookup.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

namespace fs = std::filesystem;

TEST(PhotoshopLookup, FindsTheBundleAtTheTopOrOneLevelDown) {
  struct Case {
    const char* what;
    std::vector<std::string> folders;  // created inside the applications folder
    std::optional<std::string> found;  // relative to it
  };
  const std::vector<Case> cases = {
      {"a bundle at the top", {"Safari.app", "Adobe Photoshop.app"}, "Adobe Photoshop.app"},
      {"a versioned folder holding the bundle",
       {"Adobe Photoshop 2025/Adobe Photoshop 2025.app", "Adobe Photoshop 2025/Presets"},
       "Adobe Photoshop 2025/Adobe Photoshop 2025.app"},
      {"a folder named exactly Adobe Photoshop is searched too", {"Adobe Photoshop/Adobe Photoshop.app"}, "Adobe Photoshop/Adobe Photoshop.app"},
      {"a folder without a bundle", {"Adobe Photoshop 2025/Presets"}, std::nullopt},
      {"a bundle with a different name in the folder", {"Adobe Photoshop 2025/Photoshop.app"}, std::nullopt},
      {"names shorter than the prefix or of other programs", {"Adobe Photosho.app", "Adobe Lightroom.app"}, std::nullopt},
      {"nothing installed", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    testing::TempDir apps;
    // Parents are created along the way, so a nested entry needs no entry for its outer folder.
    // The bundles are plain empty directories.
    for (const auto& folder : c.folders) fs::create_directories(apps.path() / folder);
    const auto found = find_photoshop(apps.path().string());
    if (c.found) {
      EXPECT_EQ(found, (apps.path() / *c.found).string()) << c.what;
    } else {
      EXPECT_EQ(found, std::nullopt) << c.what;
    }
  }
}

TEST(PhotoshopLookup, AnUnreadableApplicationsFolderFindsNothing) {
  testing::TempDir apps;
  // The temporary directory exists but this child was never created. The search has to answer with
  // an empty result, since a thrown exception would fail the test.
  EXPECT_EQ(find_photoshop((apps.path() / "missing").string()), std::nullopt);
}

}  // namespace
}  // namespace albora

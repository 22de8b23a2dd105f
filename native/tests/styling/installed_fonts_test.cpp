// Installed font families against a fontconfig configuration of the test's own: scalable
// fonts only, one name per family, the English name when a font has several.
#include <cstdlib>

#include <gtest/gtest.h>

#include "../shell/test_support.hpp"
#include "platform/fontconfig_families.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/app_commands.hpp"
#include "shell/services.hpp"
#include "test_fonts.hpp"

namespace albora {
namespace {

using test_fonts::FamilyName;

class InstalledFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.path() / "fonts");
    add("obrien.ttf", test_fonts::truetype_font({{"Schrift Deutsch", true, 2},
                                                  {"O'Brien \"Display\"", false, 0x0409},
                                                  {"オブライエン", false, 0x0411}}));
    // Two faces of one family: listed once.
    add("serif-regular.ttf", test_fonts::truetype_font({{"Test Serif"}}));
    add("serif-bold.ttf", test_fonts::truetype_font({{"Test Serif"}}));
    // Only a German name: that is its name.
    add("nur-deutsch.ttf", test_fonts::truetype_font({{"Nur Deutsch", false, 0x0407}}));
    const std::string bitmap = test_fonts::bdf_font("Bitmap Test");
    test_fonts::write_file(dir_.path() / "fonts" / "bitmap.bdf", bitmap.data(), bitmap.size());
    const std::string config = test_fonts::fontconfig_file(dir_.path() / "fonts", dir_.path() / "cache");
    testing::write_text(dir_ / "fonts.conf", config);
    ::setenv("FONTCONFIG_FILE", (dir_ / "fonts.conf").c_str(), 1);
  }
  void TearDown() override { ::unsetenv("FONTCONFIG_FILE"); }

  void add(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    test_fonts::write_file(dir_.path() / "fonts" / name, bytes.data(), bytes.size());
  }

  testing::TempDir dir_;
};

const std::vector<std::string> kExpected = {"Nur Deutsch", "O'Brien \"Display\"", "Test Serif"};

TEST_F(InstalledFonts, ListsScalableFamiliesOnceByTheirEnglishNames) {
  EXPECT_EQ(installed_font_families(), kExpected);
}

TEST_F(InstalledFonts, CommandRepliesWithTheListAndKeepsItForTheSession) {
  ScriptedPlatform platform;
  Services services(platform);
  const CommandTable table = build_app_command_table();
  const CommandEntry* entry = table.find("list_system_fonts");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->mode, Mode::Task);  // never on the event thread

  const Reply first = table.dispatch(testing::json_call("list_system_fonts"), services);
  ASSERT_TRUE(first.is_json()) << (first.is_error() ? first.error() : "");
  EXPECT_EQ(first.json(), Json(kExpected));
  // The quote survives the trip as JSON text.
  EXPECT_NE(first.json().dump().find(R"(O'Brien \"Display\")"), std::string::npos);

  // A font installed later shows only in the next session.
  add("late.ttf", test_fonts::truetype_font({{"Late Arrival"}}));
  const Reply again = table.dispatch(testing::json_call("list_system_fonts"), services);
  EXPECT_EQ(again.json(), Json(kExpected));
  const CommandTable next_session = build_app_command_table();
  const Reply fresh = next_session.dispatch(testing::json_call("list_system_fonts"), services);
  EXPECT_NE(std::find(fresh.json().begin(), fresh.json().end(), Json("Late Arrival")), fresh.json().end());
}

TEST(InstalledFontsFailure, AFailedListingIsAnErrorAndIsTriedAgain) {
  // A platform whose font system fails once.
  struct Flaky : ScriptedPlatform {
    int calls = 0;
    std::vector<std::string> font_families() override {
      if (++calls == 1) throw CommandError{"fonts unreadable"};
      return {"Later"};
    }
  } platform;
  Services services(platform);
  const CommandTable table = build_app_command_table();
  const Reply failed = table.dispatch(testing::json_call("list_system_fonts"), services);
  ASSERT_TRUE(failed.is_error());
  EXPECT_EQ(failed.error(), "fonts unreadable");
  const Reply later = table.dispatch(testing::json_call("list_system_fonts"), services);
  EXPECT_EQ(later.json(), Json(std::vector<std::string>{"Later"}));
}

}  // namespace
}  // namespace albora

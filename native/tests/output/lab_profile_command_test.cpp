// The output profile picker: what the chooser offers, and what each picked file answers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <lcms2.h>

#include "intake/colour/lab_profile.hpp"
#include "output/lab_profile_command.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/services.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

using testing::json_call;

// The stream is a temporary, so the file is flushed and closed when this statement ends and can be
// read back at once.
void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// An RGB profile of the given class and name, made here with lcms2.
std::vector<std::uint8_t> rgb_profile(cmsProfileClassSignature device_class, const char* description) {
  const cmsCIExyY white = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
  // One curve serves all three channels, which is why it is freed only once below.
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  // cmsCreateRGBProfile makes a display profile, so the class has to be set afterwards to get an
  // output or input profile.
  cmsSetDeviceClass(profile, device_class);
  cmsMLU* name = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(name, "en", "US", description);
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, name);
  cmsUInt32Number size = 0;
  // With a null buffer the call only reports the size needed; the second call fills a vector of
  // that size.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsMLUfree(name);
  cmsFreeToneCurve(gamma);
  cmsCloseProfile(profile);
  return bytes;
}

class LabProfileCommandTest : public ::testing::Test {
 protected:
  LabProfileCommandTest() { register_lab_profile_command(table); }
  Reply choose(const std::string& path) {
    // Queued first, because the command takes this answer when it opens its dialog.
    platform.push(ScriptedAnswer{"open", false, {path}, ""});
    return table.dispatch(json_call("choose_lab_profile", Json::object()), services);
  }

  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table;
  testing::TempDir dir;
};

TEST_F(LabProfileCommandTest, OffersColourProfilesAndAnswersNothingWhenCancelled) {
  platform.push(ScriptedAnswer{"open", true, {}, ""});
  Reply r = table.dispatch(json_call("choose_lab_profile", Json::object()), services);
  ASSERT_TRUE(r.is_json()) << r.error();
  EXPECT_TRUE(r.json().is_null());
  ASSERT_EQ(platform.dialogs().size(), 1u);
  ASSERT_EQ(platform.dialogs()[0].filters.size(), 1u);
  EXPECT_EQ(platform.dialogs()[0].filters[0].extensions, (std::vector<std::string>{"icc", "icm"}));
}

TEST_F(LabProfileCommandTest, AnswersTheProfilesNameOrTheReasonItIsRefused) {
  // The capitals in .ICM matter: this file must be accepted, so the extension is compared without
  // regard to case.
  write_bytes(dir / "glossy.ICM", rgb_profile(cmsSigOutputClass, "Test Lab Glossy"));
  write_bytes(dir / "scanner.icc", rgb_profile(cmsSigInputClass, "Scanner"));
  auto cmyk = rgb_profile(cmsSigOutputClass, "Press");
  // Only these four bytes change and the class stays output, so the refusal can come only from the
  // colour space.
  std::memcpy(cmyk.data() + 16, "CMYK", 4);  // the header's colour space
  write_bytes(dir / "press.icc", cmyk);
  write_bytes(dir / "notes.icc", {'h', 'e', 'l', 'l', 'o'});
  // Holds the same profile as glossy.ICM, which leaves the extension as the only reason to refuse
  // it.
  write_bytes(dir / "glossy.txt", rgb_profile(cmsSigOutputClass, "Test Lab Glossy"));
  // One byte over 4 MiB, or 4194305 bytes. Zeros are no profile either, so getting the size
  // message shows that size is judged before content.
  std::vector<std::uint8_t> huge(4 * 1024 * 1024 + 1, 0);
  write_bytes(dir / "huge.icc", huge);
  // Has the right extension but cannot be read as a file; it gets the same answer as a missing
  // file or one with the wrong content.
  std::filesystem::create_directory(dir / "folder.icc");

  struct Case {
    std::string path;
    std::string description;  // when usable
    std::string refused;      // else
  };
  const Case cases[] = {
      {dir / "glossy.ICM", "Test Lab Glossy", ""},
      {dir / "press.icc", "", std::string(intake::kLabProfileCmyk)},
      {dir / "scanner.icc", "", std::string(intake::kLabProfileNotRgbOutput)},
      {dir / "notes.icc", "", std::string(intake::kLabProfileUnreadable)},
      {dir / "huge.icc", "", std::string(intake::kLabProfileTooLarge)},
      {dir / "glossy.txt", "", "Choose a colour profile file (.icc or .icm)."},
      {dir / "gone.icc", "", std::string(intake::kLabProfileUnreadable)},
      {dir / "folder.icc", "", std::string(intake::kLabProfileUnreadable)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Reply r = choose(c.path);
    // A refused file is still a JSON answer that carries its path, not an error reply. Exactly one
    // of description and refused is present, so a caller can tell the outcomes apart by the key.
    ASSERT_TRUE(r.is_json()) << r.error();
    EXPECT_EQ(r.json()["path"], c.path);
    if (c.refused.empty()) {
      EXPECT_EQ(r.json()["description"], c.description);
      EXPECT_FALSE(r.json().contains("refused"));
    } else {
      EXPECT_EQ(r.json()["refused"], c.refused);
      EXPECT_FALSE(r.json().contains("description"));
    }
  }
}

}  // namespace
}  // namespace albora

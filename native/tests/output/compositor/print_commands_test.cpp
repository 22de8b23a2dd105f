// The print run's commands end to end without a window: a plan in, a file in the export folder
// or a page in the PDF's save session out; previews asked for and used when an original is
// gone; a cancelled run writes nothing more.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <lcms2.h>

#include "compositor_fixtures.hpp"
#include "intake/colour/embedded_profile.hpp"
#include "intake/colour/lab_profile.hpp"
#include "intake/decoders/image_decoder.hpp"
#include "documents/file_sessions.hpp"
#include "output/compositor/print_commands.hpp"
#include "output/compositor/print_run.hpp"
#include "output/pdf_save_command.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/services.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

using testing::body_call;
using testing::json_call;
using testing::read_text;

// The stream is a temporary, so it is flushed and closed when the statement ends; a command called
// right after finds the whole file on disk.
void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Each test gets its own command table, services and temporary folder, so a run, save session or
// export folder left open by one test is unknown to the next. Commands go through the table's
// dispatch, by name and with JSON.
class PrintCommandsTest : public ::testing::Test {
 protected:
  // Three sets of commands share one table because a PDF test crosses them: the save session it
  // opens is handed to the print run, filled by compose_spread and closed by end_save. red.png is
  // the one original that exists on disk.
  PrintCommandsTest() {
    register_print_commands(table);
    register_file_session_commands(table);
    register_pdf_save_command(table);
    write_bytes(dir / "red.png", *output::test::png_file(output::test::photo(40, 20, [](auto, auto) { return output::test::kRed; })));
  }
  Reply call(const std::string& name, Json args = Json::object()) {
    return table.dispatch(json_call(name, std::move(args)), services);
  }
  // A 120 × 60 spread: green everywhere, then photo "p" clipped to the left 60 × 60 square and
  // centred in it at (30, 30). The right half stays plain green, which the lab profile test relies
  // on when it samples x = 100. At 300 dpi the spread measures 120 / 300 × 72 = 28.8 by 14.4
  // points, the page size the PDF tests pass.
  Json plan(const std::string& path, bool stand_in = false) {
    return {{"width", 120},
            {"height", 60},
            {"items",
             {{{"type", "fill"}, {"x", 0}, {"y", 0}, {"w", 120}, {"h", 60}, {"color", "#00ff00"}},
              {{"type", "photo"},
               {"photoId", "p"},
               {"clip", {{"x", 0}, {"y", 0}, {"w", 60}, {"h", 60}, {"radius", 0}}},
               {"fit", {{"kind", "frame"}, {"cx", 30}, {"cy", 30}, {"rotation", 0}, {"sx", 1}, {"sy", 1}}}}}},
            {"photos", {{"p", {{"path", path}, {"longSide", 120}, {"standIn", stand_in}}}}}};
  }
  // The extension in the name is not derived from the format, so a caller that asks for "png" must
  // pass a matching name as well.
  Json file_output(const std::string& name, const std::string& format = "jpeg") {
    return {{"file", name}, {"overwrite", true}, {"format", format}, {"quality", 100}, {"dpi", 300}};
  }

  // Declared before the services, which are built from it: members are initialised in this order.
  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table;
  testing::TempDir dir;
};

TEST_F(PrintCommandsTest, ComposesIntoTheExportFolder) {
  // Sets the export folder directly, so no folder dialog has to be scripted.
  services.export_dir.exchange(std::make_shared<ExportFolder>(ExportFolder{dir.path().string()}));
  // Without a session the run writes image files into the export folder; with one, as in the PDF
  // tests, it fills that session's pages.
  ASSERT_TRUE(call("begin_print_run").is_json());
  for (const char* format : {"jpeg", "png"}) {
    const std::string name = std::string("spread_2.") + (format == std::string("png") ? "png" : "jpg");
    Reply r = call("compose_spread", {{"plan", plan(dir / "red.png")}, {"output", file_output(name, format)}});
    ASSERT_TRUE(r.is_json()) << r.error();
    EXPECT_EQ(r.json()["written"], name);
    EXPECT_EQ(r.json()["missing"], Json::array());
    EXPECT_TRUE(r.json()["times"].contains("encode"));
    const std::string bytes = read_text(dir / name);
    // Guards the fixed offsets below: the JPEG check reads up to byte 17, and substr throws when
    // it starts past the end.
    ASSERT_GT(bytes.size(), 20u);
    if (std::string(format) == "jpeg") {
      // JFIF at 300 dots per inch.
      EXPECT_EQ(bytes.substr(6, 4), "JFIF");
      // Byte 13 is the density unit, 1 for inches. Two big-endian pairs follow, across and down:
      // 0x012c = 1 × 256 + 44 = 300.
      EXPECT_EQ(bytes.substr(13, 5), std::string("\x01\x01\x2c\x01\x2c", 5));
    } else {
      // A PNG file opens with a non-text byte, so its letters start at offset 1.
      EXPECT_EQ(bytes.substr(1, 3), "PNG");
    }
  }
  // Names outside the export files are refused; so is a plan that cannot be drawn.
  EXPECT_EQ(call("compose_spread", {{"plan", plan(dir / "red.png")}, {"output", file_output("../x.jpg")}}).error(),
            "invalid file name");
  Json bad = plan(dir / "red.png");
  bad["width"] = -5;
  EXPECT_EQ(call("compose_spread", {{"plan", bad}, {"output", file_output("a.jpg")}}).error(), "plan.width is out of range");
  // The refusals above came while the run was open and did not end it. Once it is ended, the same
  // kind of request fails for want of a run, before any file is written under the new name.
  ASSERT_TRUE(call("end_print_run", {{"complete", true}}).is_json());
  EXPECT_EQ(call("compose_spread", {{"plan", plan(dir / "red.png")}, {"output", file_output("b.jpg")}}).error(),
            "no print run under way");
}

// Follows the two-step exchange for a photo whose file is gone: the first compose answers with the
// ids it needs, the page sends those previews, and the same request is then repeated.
TEST_F(PrintCommandsTest, AGoneOriginalAsksForItsPreviewThenPrintsFromIt) {
  services.export_dir.exchange(std::make_shared<ExportFolder>(ExportFolder{dir.path().string()}));
  ASSERT_TRUE(call("begin_print_run").is_json());
  // No file of this name is ever made, and standIn is true, so the missing original leads to a
  // request for a preview.
  const Json gone = plan(dir / "gone.jpg", true);
  Reply first = call("compose_spread", {{"plan", gone}, {"output", file_output("cover.jpg")}});
  ASSERT_TRUE(first.is_json()) << first.error();
  // Needing a preview is a normal reply and not an error. The caller has to look at "needs" and
  // "written": here the id is listed, written is null and no file was started.
  EXPECT_EQ(first.json()["needs"], Json::array({"p"}));
  EXPECT_EQ(first.json()["written"], nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir / "cover.jpg"));

  const auto preview = *output::test::png_file(output::test::photo(8, 8, [](auto, auto) { return output::test::kBlue; }));
  // The preview's bytes travel as the body and its photo id as a header. The id must be the plan's
  // "p", since that is how the second compose finds it; without the header the call is refused, as
  // checked below.
  ASSERT_TRUE(table.dispatch(body_call("print_stand_in", preview, {{"x-photo-id", "p"}}), services).is_json());
  Reply second = call("compose_spread", {{"plan", gone}, {"output", file_output("cover.jpg")}});
  ASSERT_TRUE(second.is_json()) << second.error();
  EXPECT_EQ(second.json()["fromPreviews"], Json::array({"p"}));
  EXPECT_EQ(second.json()["written"], "cover.jpg");
  EXPECT_EQ(table.dispatch(body_call("print_stand_in", preview, {}), services).error(), "missing photo id");

  // The reply lists the paths that cannot serve as originals, in the order asked. red.png exists
  // and is left out; the folder exists too but is not a file, so it is listed with the missing
  // photo.
  EXPECT_EQ(call("originals_status", {{"paths", {dir / "red.png", dir / "gone.jpg", dir.path().string()}}}).json(),
            Json::array({dir / "gone.jpg", dir.path().string()}));
}

TEST_F(PrintCommandsTest, PdfPagesStreamIntoTheSaveSessionAndCancelLeavesNoFile) {
  // Both rounds use the same folder, so the listing at the end of the test covers the finished and
  // the cancelled save together.
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "complete");
    const std::string target = dir / (cancel ? "cancelled.pdf" : "album.pdf");
    // The answer to the save dialog has to be queued before begin_pdf_save, which takes the target
    // path from it.
    platform.push(ScriptedAnswer{"save", false, {target}});
    Reply begun = call("begin_pdf_save", {{"defaultName", "album.pdf"}});
    ASSERT_TRUE(begun.is_json()) << begun.error();
    const auto session = begun.json()["session"].get<std::uint64_t>();
    // The run is told to expect two pages, so the completed round must compose pages 0 and 1
    // before it can end as complete.
    ASSERT_TRUE(call("begin_print_run", {{"session", session}, {"pages", 2}}).is_json());
    const Json page0 = {{"pdfPage", 0}, {"widthPts", 28.8}, {"heightPts", 14.4}, {"quality", 92}, {"dpi", 300}};
    Reply r = call("compose_spread", {{"plan", plan(dir / "red.png")}, {"output", page0}});
    ASSERT_TRUE(r.is_json()) << r.error();
    // Cancelled with one page of two already composed, so there is something to discard. The run
    // is ended first and the session aborted after it; the target must then not exist.
    if (cancel) {
      ASSERT_TRUE(call("end_print_run", {{"complete", false}}).is_json());
      ASSERT_TRUE(call("end_save", {{"session", session}, {"abort", true}}).is_json());
      EXPECT_FALSE(std::filesystem::exists(target));
      continue;
    }
    Json page1 = page0;
    page1["pdfPage"] = 1;
    ASSERT_TRUE(call("compose_spread", {{"plan", plan(dir / "red.png")}, {"output", page1}}).is_json());
    ASSERT_TRUE(call("end_print_run", {{"complete", true}}).is_json());
    ASSERT_TRUE(call("end_save", {{"session", session}}).is_json());
    const std::string pdf = read_text(target);
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test.
    EXPECT_EQ(pdf.rfind("%PDF-1.4", 0), 0u);
    EXPECT_NE(pdf.find("/MediaBox [0 0 28.8 14.4]"), std::string::npos);
    // The page image keeps the plan's own pixel size; the 28.8 × 14.4 points affect the page box
    // and not the pixels.
    EXPECT_NE(pdf.find("/Width 120 /Height 60"), std::string::npos);
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
  }
  // Only the completed PDF is in the folder (beside the photo).
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"album.pdf", "red.png"}));
}

TEST_F(PrintCommandsTest, ABleedGrowsTheFileAndThePdfPageNamesItsTrimAndBleed) {
  services.export_dir.exchange(std::make_shared<ExportFolder>(ExportFolder{dir.path().string()}));
  Json bled = plan(dir / "red.png");
  // The sides differ in pairs, and each adds to the file: 120 + 3 + 4 = 127 wide and 60 + 3 + 4 =
  // 67 high.
  bled["bleed"] = {{"left", 3}, {"top", 3}, {"right", 4}, {"bottom", 4}};
  ASSERT_TRUE(call("begin_print_run").is_json());
  Reply r = call("compose_spread", {{"plan", bled}, {"output", file_output("page_2.jpg")}});
  ASSERT_TRUE(r.is_json()) << r.error();
  const std::string text = read_text(dir / "page_2.jpg");
  // The written file is decoded again, so the size comes from the image itself and not from the
  // reply.
  const intake::Image image = intake::decode_image(std::vector<std::uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(image.width(), 127u);
  EXPECT_EQ(image.height(), 67u);
  ASSERT_TRUE(call("end_print_run", {{"complete", true}}).is_json());

  platform.push(ScriptedAnswer{"save", false, {dir / "bled.pdf"}});
  const auto session = call("begin_pdf_save", {{"defaultName", "bled.pdf"}}).json()["session"].get<std::uint64_t>();
  ASSERT_TRUE(call("begin_print_run", {{"session", session}, {"pages", 2}}).is_json());
  // A page with bleed grows by it on every side and names the trim inside; one without keeps
  // its plain media box.
  const Json page0 = {{"pdfPage", 0}, {"widthPts", 28.8}, {"heightPts", 14.4}, {"bleedPts", 1.8}, {"quality", 92}, {"dpi", 300}};
  ASSERT_TRUE(call("compose_spread", {{"plan", bled}, {"output", page0}}).is_json());
  Json page1 = page0;
  page1["pdfPage"] = 1;
  // Page 1 is a copy of page 0, so the bleed has to be taken out of it; it is composed from the
  // plan without bleed too. The two kinds of page then sit in one PDF.
  page1.erase("bleedPts");
  ASSERT_TRUE(call("compose_spread", {{"plan", plan(dir / "red.png")}, {"output", page1}}).is_json());
  ASSERT_TRUE(call("end_print_run", {{"complete", true}}).is_json());
  ASSERT_TRUE(call("end_save", {{"session", session}}).is_json());
  const std::string pdf = read_text(dir / "bled.pdf");
  // The bleed in points is added on both sides: 28.8 + 2 × 1.8 = 32.4 and 14.4 + 2 × 1.8 = 18. The
  // trim box starts at 1.8 and ends at 1.8 + 28.8 = 30.6 and 1.8 + 14.4 = 16.2.
  EXPECT_NE(pdf.find("/MediaBox [0 0 32.4 18] /BleedBox [0 0 32.4 18] /TrimBox [1.8 1.8 30.6 16.2]"), std::string::npos);
  EXPECT_NE(pdf.find("/Width 127 /Height 67"), std::string::npos);
  // /Resources directly after the media box shows that no bleed or trim box was written for the
  // page without bleed.
  EXPECT_NE(pdf.find("/MediaBox [0 0 28.8 14.4] /Resources"), std::string::npos);
  EXPECT_NE(pdf.find("/Width 120 /Height 60"), std::string::npos);
}

// Three pages are announced and none composed, so ending the run as complete must fail with a text
// instead of passing off a short PDF as finished.
TEST_F(PrintCommandsTest, AnIncompletePdfIsNotFinished) {
  platform.push(ScriptedAnswer{"save", false, {dir / "short.pdf"}});
  const auto session = call("begin_pdf_save", {{"defaultName", "short.pdf"}}).json()["session"].get<std::uint64_t>();
  ASSERT_TRUE(call("begin_print_run", {{"session", session}, {"pages", 3}}).is_json());
  EXPECT_EQ(call("end_print_run", {{"complete", true}}).error(), "The PDF was not completed");
}


// A lab's output profile made here with lcms2: wide primaries, a 1.8 gamma, printer class.
std::vector<std::uint8_t> lab_profile_bytes() {
  const cmsCIExyY white = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
  // One curve serves all three channels, so it is freed once below.
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  // The class is set after creation because lcms2 makes RGB profiles as display profiles.
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsMLU* name = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(name, "en", "US", "Test Lab Glossy");
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, name);
  cmsUInt32Number size = 0;
  // With no buffer, lcms2 reports just the size needed; the second call fills a vector of that
  // size.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsMLUfree(name);
  cmsFreeToneCurve(gamma);
  cmsCloseProfile(profile);
  return bytes;
}

// sRGB green through the lab profile as lcms2 converts it on its own (relative colorimetric,
// black-point compensation).
std::array<int, 3> green_in_lab(const std::vector<std::uint8_t>& lab) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE out = cmsOpenProfileFromMem(lab.data(), static_cast<cmsUInt32Number>(lab.size()));
  // The intent and the black-point flag are part of the expected value: another choice here could
  // move the reference away from what the print run produces.
  cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_RGB_8, out, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_BLACKPOINTCOMPENSATION);
  std::uint8_t in[3] = {0, 255, 0}, result[3] = {};
  cmsDoTransform(t, in, result, 1);
  cmsDeleteTransform(t);
  cmsCloseProfile(out);
  cmsCloseProfile(srgb);
  return {result[0], result[1], result[2]};
}

TEST_F(PrintCommandsTest, ALabProfileIsConvertedIntoAndEmbeddedInEveryFile) {
  services.export_dir.exchange(std::make_shared<ExportFolder>(ExportFolder{dir.path()}));
  const auto lab = lab_profile_bytes();
  // The upper-case extension is deliberate input: this path is accepted further down, so the case
  // of the extension must not matter.
  write_bytes(dir / "lab.ICC", lab);
  auto cmyk = lab;
  // Bytes 16 to 19 of an ICC header name the colour space. Changing just those turns a valid RGB
  // profile into one that declares CMYK.
  std::memcpy(cmyk.data() + 16, "CMYK", 4);
  write_bytes(dir / "cmyk.icm", cmyk);
  // Refused before the run starts: the texts the export dialog shows.
  struct Refusal {
    std::string path;
    std::string error;
  };
  // Four ways to fail: a missing file, a CMYK profile, an existing file that is no profile, and a
  // bare name without its folder. The first text includes the path, so the user can see which file
  // is meant.
  for (const Refusal& r : {Refusal{(dir / "gone.icc"), "The lab's colour profile was not found: " +
                                                                    (dir / "gone.icc") +
                                                                    ". Choose it again in the export dialog."},
                           Refusal{(dir / "cmyk.icm"), std::string(intake::kLabProfileCmyk)},
                           Refusal{(dir / "red.png"), "invalid lab profile"},
                           Refusal{"lab.icc", "invalid lab profile"}}) {
    EXPECT_EQ(call("begin_print_run", {{"labProfile", r.path}}).error(), r.error) << r.path;
  }

  ASSERT_TRUE(call("begin_print_run", {{"labProfile", (dir / "lab.ICC")}}).is_json());
  const auto expected = green_in_lab(lab);
  // Plain sRGB green has red 0. If the profile left it at 0, the colour check below could hardly
  // tell a converted file from an unconverted one.
  ASSERT_NE(expected[0], 0) << "the lab's green differs from sRGB's";
  for (const char* format : {"jpeg", "png"}) {
    SCOPED_TRACE(format);
    const std::string name = std::string("lab.") + (std::string(format) == "png" ? "png" : "jpg");
    Reply r = call("compose_spread", {{"plan", plan(dir / "red.png")}, {"output", file_output(name, format)}});
    ASSERT_TRUE(r.is_json()) << r.error();
    const std::string text = read_text(dir / name);
    const std::vector<std::uint8_t> file(text.begin(), text.end());
    const intake::SourceColour colour = intake::read_source_colour(file);
    EXPECT_EQ(colour.kind, intake::EmbeddedColour::Profile);
    // The embedded profile must equal the lab's file byte for byte; a profile rewritten on the way
    // would fail even if it described the same colours.
    EXPECT_EQ(colour.profile, lab);
    const intake::Image image = intake::decode_image(file);
    // Column 100 lies right of the photo's clip, which ends at 60, and row 30 is mid-height, well
    // away from the red edge that JPEG could smear.
    const std::uint8_t* px = image.row(30) + 100 * image.channels();  // the green fill
    // Two levels of slack leave room for JPEG loss and for rounding in the conversion.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], expected[c], 2) << c;
  }
  ASSERT_TRUE(call("end_print_run", {{"complete", true}}).is_json());
}

}  // namespace
}  // namespace albora

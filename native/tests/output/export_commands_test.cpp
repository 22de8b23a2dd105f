/*
 * Sends export commands through a command table and checks both the reply and what is left in a
 * temporary folder. A scripted platform answers the folder dialog, so begin_image_export has to
 * come first: the folder it picks serves the conflict check and both write commands until
 * end_image_export. A write replaces a file of the same name unless the x-overwrite header asks to
 * keep both, and the tests also check that a refused or failed write changes nothing in the
 * folder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "output/export_commands.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/services.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

using testing::body_call;
using testing::bytes_of;
using testing::json_call;
using testing::read_text;
using testing::write_text;

class ExportCommandsTest : public ::testing::Test {
 protected:
  ExportCommandsTest() { register_export_commands(table); }

  Reply call(const std::string& name, Json args = Json::object()) {
    return table.dispatch(json_call(name, std::move(args)), services);
  }
  // Leaves the x-overwrite header out altogether when overwrite is nullopt, so a test can tell an
  // absent header from one with a value.
  Reply write(const std::string& name, const std::string& text, std::optional<std::string> overwrite = std::nullopt) {
    std::map<std::string, std::string> headers{{"x-filename", name}};
    if (overwrite) headers["x-overwrite"] = *overwrite;
    return table.dispatch(body_call("write_image_file", bytes_of(text), headers), services);
  }
  // Chooses `folder` in the (scripted) folder dialog.
  void begin(const std::string& folder) {
    // The answer is queued before the call, because the command opens the dialog while it is being
    // dispatched.
    platform.push(ScriptedAnswer{"folder", false, {folder}});
    Reply r = call("begin_image_export", {{"startHint", nullptr}});
    // A failed ASSERT in a helper returns from the helper only; the calling test carries on.
    ASSERT_TRUE(r.is_json()) << r.error();
    ASSERT_EQ(r.json(), Json(true));
  }
  static void expect_null(const Reply& r) {
    ASSERT_TRUE(r.is_json()) << r.error();
    EXPECT_TRUE(r.json().is_null()) << r.json().dump();
  }
  static void expect_error(const Reply& r, const std::string& text) {
    // A reply that is neither an error nor JSON has no text to print, so the message just says
    // bytes.
    ASSERT_TRUE(r.is_error()) << (r.is_json() ? r.json().dump() : "bytes");
    EXPECT_EQ(r.error(), text);
  }

  ScriptedPlatform platform;
  // Built from platform, which therefore has to stay declared above it: members are constructed in
  // the order of their declaration.
  Services services{platform};
  CommandTable table;
  testing::TempDir dir;
};

TEST_F(ExportCommandsTest, CallsWithoutAFolder) {
  expect_error(call("export_conflicts", {{"names", Json::array()}}), "no export folder selected");
  expect_error(write("cover.jpg", "x"), "no export folder selected");
  // Ending without a chosen folder is answered with null and not with an error, so a caller may
  // end an export that never began.
  expect_null(call("end_image_export"));
  begin(dir.path().string());
  expect_null(call("end_image_export"));
  // The folder is forgotten at the end, so this write fails just like the one before the first
  // begin.
  expect_error(write("cover.jpg", "x"), "no export folder selected");
  EXPECT_TRUE(dir.names().empty());
}

TEST_F(ExportCommandsTest, CancellingTheDialogKeepsTheFolderAsItWas) {
  platform.push(ScriptedAnswer{"folder", true, {}});
  EXPECT_EQ(call("begin_image_export", {{"startHint", nullptr}}).json(), Json(false));
  expect_error(write("a.jpg", "x"), "no export folder selected");

  begin(dir.path().string());
  // A second dialog that is cancelled answers false but leaves the earlier choice in force, so the
  // write below still lands in dir. The call also shows that startHint may be left out.
  platform.push(ScriptedAnswer{"folder", true, {}});
  EXPECT_EQ(call("begin_image_export", Json::object()).json(), Json(false));
  expect_null(write("a.jpg", "x"));
  EXPECT_EQ(read_text(dir / "a.jpg"), "x");
}

TEST_F(ExportCommandsTest, TheDialogOpensNearTheStartHint) {
  std::filesystem::create_directory(dir / "photos");
  write_text(dir / "photos/p.jpg", "p");
  struct Case {
    Json hint;
    std::optional<std::string> start;
  };
  // An existing folder is used as it is, and a file gives its parent, even if the file itself is
  // gone: photos/gone.jpg starts in photos. The search goes no higher than that, so gone/p.jpg,
  // whose parent is missing too, gives no start folder although dir exists.
  const Case cases[] = {
      {dir / "photos/p.jpg", dir / "photos"},
      {dir / "photos", dir / "photos"},
      {dir / "photos/gone.jpg", dir / "photos"},
      {dir / "gone/p.jpg", std::nullopt},
      {nullptr, std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    // The start hint is recorded even though the dialog is cancelled, and back() is the dialog
    // this round has just opened.
    platform.push(ScriptedAnswer{"folder", true, {}});
    call("begin_image_export", {{"startHint", c.hint}});
    EXPECT_EQ(platform.dialogs().back().start_hint, c.start) << c.hint.dump();
  }
}

TEST_F(ExportCommandsTest, ConflictsListTheTakenNamesAsSent) {
  write_text(dir / "cover.jpg", "old");
  write_text(dir / "spread_3.jpg", "old");
  // The link points at nothing, so a check that follows links would call spread_4.jpg free. The
  // name is taken all the same and has to be reported.
  std::filesystem::create_symlink(dir / "nowhere", dir / "spread_4.jpg");
  begin(dir.path().string());
  // Only bare names are looked up: sub/spread_3.jpg is left out although spread_3.jpg is in the
  // folder, and so is .. although it exists. spread_2.jpg is missing from the answer because it is
  // free.
  Reply r = call("export_conflicts",
                 {{"names", {"cover.jpg", "spread_2.jpg", "sub/spread_3.jpg", "..", "", "spread_4.jpg"}}});
  ASSERT_TRUE(r.is_json()) << r.error();
  EXPECT_EQ(r.json(), Json({"cover.jpg", "spread_4.jpg"}));
  EXPECT_EQ(call("export_conflicts", {{"names", Json::array()}}).json(), Json::array());
}

TEST_F(ExportCommandsTest, FormOfTheWriteCall) {
  begin(dir.path().string());
  // The file name is checked before the kind of body: this JSON call without a name is told about
  // the name, and the later one that has a name is told about the body.
  expect_error(table.dispatch(json_call("write_image_file", {{"x", 1}}), services), "missing filename");
  // A header value with a non-ASCII byte or a line break is treated as if the header were absent.
  // A tab is allowed and ends up in the file name, as the last write shows.
  expect_error(write("caf\xc3\xa9.jpg", "x"), "missing filename");
  expect_error(write("a\nb.jpg", "x"), "missing filename");
  Call json_with_name = json_call("write_image_file");
  json_with_name.headers["x-filename"] = "a.jpg";
  expect_error(table.dispatch(json_with_name, services), "expected binary body");
  // These headers can be read, so the error is about the name itself; sub/.. is not resolved to
  // some other folder.
  for (const char* name : {"", ".", "..", "/", "sub/.."}) expect_error(write(name, "x"), "invalid file name");
  expect_null(write("tab\tname.jpg", "x"));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"tab\tname.jpg"}));
}

TEST_F(ExportCommandsTest, OnlyExportFilesAreWrittenIntoTheFolder) {
  std::filesystem::create_directory(dir / "inner");
  // Exporting into a subfolder makes an escape visible: ../x.jpg would land in dir, whose only
  // entry must still be inner.
  begin(dir / "inner");
  struct Case {
    const char* name;
    bool written;
  };
  for (const Case c : {Case{"spread_1.jpg", true}, Case{"cover.png", true}, Case{"album.pdf", true},
                       Case{".bashrc", false}, Case{"../x.jpg", false}, Case{"a/b.jpg", false}, Case{"x.sh", false},
                       Case{".profile.jpg", false}, Case{"autostart.desktop", false}}) {
    Reply r = write(c.name, "bytes");
    if (c.written) {
      expect_null(std::move(r));
    } else {
      expect_error(std::move(r), "invalid file name");
    }
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{"inner"});
  std::vector<std::string> inner;
  for (const auto& e : std::filesystem::directory_iterator(dir / "inner")) inner.push_back(e.path().filename().string());
  // A directory iterator gives entries in no fixed order, so they are sorted before the
  // comparison.
  std::sort(inner.begin(), inner.end());
  EXPECT_EQ(inner, (std::vector<std::string>{"album.pdf", "cover.png", "spread_1.jpg"}));
}

TEST_F(ExportCommandsTest, OnlyTheExactTextFalseKeepsBoth) {
  begin(dir.path().string());
  struct Case {
    std::optional<std::string> overwrite;
    bool keeps_both;
  };
  const Case cases[] = {{std::nullopt, false}, {"true", false}, {"FALSE", false}, {"0", false}, {"false", true}};
  for (const auto& c : cases) {
    write_text(dir / "a.jpg", "old");
    // Removing a file that is not there is no error. Each round thus starts with an old a.jpg and
    // no numbered copy, whatever the round before has written.
    std::filesystem::remove(dir / "a (2).jpg");
    expect_null(write("a.jpg", "new", c.overwrite));
    EXPECT_EQ(read_text(dir / "a.jpg"), c.keeps_both ? "old" : "new") << c.overwrite.value_or("absent");
    EXPECT_EQ(std::filesystem::exists(dir / "a (2).jpg"), c.keeps_both) << c.overwrite.value_or("absent");
  }
}

TEST_F(ExportCommandsTest, KeepBothTakesTheFirstFreeNumber) {
  for (const char* name : {"spread_3.jpg", "spread_3 (2).jpg", "spread_3 (3).jpg", "Cover.PNG"}) {
    write_text(dir / name, "old");
  }
  begin(dir.path().string());
  // The numbers 2 and 3 are taken, so this copy gets 4. Cover.PNG gets 2 and keeps its capitals,
  // and fresh.jpg gets no number because its name is free.
  expect_null(write("spread_3.jpg", "new", "false"));
  expect_null(write("Cover.PNG", "new", "false"));
  expect_null(write("fresh.jpg", "new", "false"));
  EXPECT_EQ(read_text(dir / "spread_3 (4).jpg"), "new");
  EXPECT_EQ(read_text(dir / "Cover (2).PNG"), "new");
  EXPECT_EQ(read_text(dir / "fresh.jpg"), "new");
  EXPECT_EQ(read_text(dir / "spread_3.jpg"), "old");
  // Four files from the start and three new ones make seven; an eighth would be a leftover of the
  // writing.
  EXPECT_EQ(dir.names().size(), 7u) << "no temporary files left";
}

// Writing through the link would change precious.txt outside the export folder. With true the link
// itself gives way to a regular file; with false it counts as a taken name and stays, and the
// image goes to the numbered name.
TEST_F(ExportCommandsTest, APlantedLinkIsReplacedNotFollowed) {
  testing::TempDir elsewhere;
  write_text(elsewhere / "precious.txt", "precious");
  for (std::optional<std::string> overwrite : {std::optional<std::string>("true"), std::optional<std::string>("false")}) {
    // The first round leaves a regular cover.jpg behind, and create_symlink throws when the name
    // exists, so both names are cleared first.
    std::filesystem::remove(dir / "cover.jpg");
    std::filesystem::remove(dir / "cover (2).jpg");
    std::filesystem::create_symlink(elsewhere / "precious.txt", dir / "cover.jpg");
    begin(dir.path().string());
    expect_null(write("cover.jpg", "image", overwrite));
    EXPECT_EQ(read_text(elsewhere / "precious.txt"), "precious") << *overwrite;
    if (*overwrite == "true") {
      EXPECT_FALSE(std::filesystem::is_symlink(dir / "cover.jpg"));
      EXPECT_EQ(read_text(dir / "cover.jpg"), "image");
    } else {
      EXPECT_TRUE(std::filesystem::is_symlink(dir / "cover.jpg"));
      EXPECT_EQ(read_text(dir / "cover (2).jpg"), "image");
    }
  }
}

TEST_F(ExportCommandsTest, AReplaceThatFailsMidwayKeepsTheOldFile) {
  write_text(dir / "spread_2.jpg", "the last good export");
  begin(dir.path().string());
  for (const char* overwrite : {"true", "false"}) {
    rlimit old_limit {};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write call fails with an error code instead.
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without special rights.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The 10000 bytes pass the 4096 limit partway through the file. The limit holds for the whole
    // process, so it and the signal handler are put back before anything is checked, or later
    // writes in this run would fail as well.
    Reply failed = write("spread_2.jpg", std::string(10000, 'x'), overwrite);
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    ::signal(SIGXFSZ, old_handler);
    expect_error(failed, "File too large (os error 27)");
    EXPECT_EQ(read_text(dir / "spread_2.jpg"), "the last good export") << overwrite;
    // In the false round this also rules out a half-written spread_2 (2).jpg.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"spread_2.jpg"}) << overwrite << ": temporary file removed";
  }
}

TEST_F(ExportCommandsTest, WriteFailuresCarryTheSystemText) {
  // Choosing a folder that does not exist succeeds; the error comes only with the first write.
  begin((dir / "removed").c_str());
  expect_error(write("a.jpg", "x"), "No such file or directory (os error 2)");
  // A file cannot take the place of a directory, so the replace fails at its target, and the
  // listing below shows that nothing else stays behind.
  std::filesystem::create_directory(dir / "taken.jpg");
  begin(dir.path().string());
  expect_error(write("taken.jpg", "x"), "Is a directory (os error 21)");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"taken.jpg"});
}

// Pixels for write_print_jpeg: a flat grey w × h image and the headers that describe it.
Reply write_jpeg(CommandTable& table, Services& services, std::map<std::string, std::string> headers, std::uint32_t w = 16,
                 std::uint32_t h = 8) {
  // These sizes do not follow w and h. Passing h = 7 sends 16 × 7 × 4 = 448 bytes under headers
  // that describe 16 × 8 × 4 = 512, which is how a test gets a body of the wrong length.
  std::map<std::string, std::string> all{{"x-width", "16"}, {"x-height", "8"}, {"x-quality", "95"}, {"x-dpi", "300"}};
  // The caller's headers are laid over the defaults, so a test names only what it changes.
  for (auto& [name, value] : headers) all[name] = value;
  return table.dispatch(body_call("write_print_jpeg", Bytes(static_cast<std::size_t>(w) * h * 4, 128), all), services);
}

TEST_F(ExportCommandsTest, PrintJpegIsEncodedAndWrittenUnderItsName) {
  begin(dir.path().string());
  write_text(dir / "spread_2.jpg", "old");
  expect_null(write_jpeg(table, services, {{"x-filename", "cover.jpg"}}));
  expect_null(write_jpeg(table, services, {{"x-filename", "spread_2.jpg"}, {"x-overwrite", "false"}, {"x-dpi", "100"}}));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"cover.jpg", "spread_2 (2).jpg", "spread_2.jpg"}));
  EXPECT_EQ(read_text(dir / "spread_2.jpg"), "old");
  struct Case {
    const char* file;
    unsigned char density_low;  // JFIF units 1 (per inch), then x and y density, high byte 0 or 1
    unsigned char density_high;
  };
  // 300 dpi is 0x012C, hence low byte 0x2C and high byte 1; 100 dpi fits into the low byte and
  // leaves the high one 0.
  for (const Case c : {Case{"cover.jpg", 0x2c, 1}, Case{"spread_2 (2).jpg", 100, 0}}) {
    const std::string jpeg = read_text(dir / c.file);
    // Stops here on a short file, because substr throws when its start lies past the end.
    ASSERT_GT(jpeg.size(), 20u) << c.file;
    EXPECT_EQ(jpeg.substr(0, 2), "\xff\xd8") << c.file;
    // The start marker, the APP0 marker and the segment length take two bytes each, so JFIF begins
    // at 6. Its five bytes with the closing zero and two version bytes put the density unit at 13.
    EXPECT_EQ(jpeg.substr(6, 4), "JFIF") << c.file;
    const std::string density{1, static_cast<char>(c.density_high), static_cast<char>(c.density_low),
                              static_cast<char>(c.density_high), static_cast<char>(c.density_low)};
    EXPECT_EQ(jpeg.substr(13, 5), density) << c.file;
  }
  expect_null(write_jpeg(table, services, {{"x-filename", "spread_2.jpg"}, {"x-overwrite", "true"}}));
  EXPECT_EQ(read_text(dir / "spread_2.jpg").substr(0, 2), "\xff\xd8");
  EXPECT_EQ(dir.names().size(), 3u) << "no temporary files left";
}

TEST_F(ExportCommandsTest, APrintJpegThatCannotBeMadeLeavesTheFolderAsItWas) {
  // All the headers are valid here, so the missing folder is the only reason for the error.
  expect_error(write_jpeg(table, services, {{"x-filename", "a.jpg"}}), "no export folder selected");
  begin(dir.path().string());
  write_text(dir / "a.jpg", "old");
  struct Case {
    std::map<std::string, std::string> headers;
    std::uint32_t height;
    const char* error;
  };
  // Each row has one fault. None sends x-overwrite, so a write that got through would replace
  // a.jpg, and its old text shows that the checks come first. A density of 70000 is over 65535,
  // the most that the two-byte JFIF field can hold.
  for (const Case& c : {Case{{}, 8, "missing filename"},
                        Case{{{"x-filename", ".."}}, 8, "invalid file name"},
                        Case{{{"x-filename", "a.jpg"}}, 7, "pixel data does not match 16 × 8"},
                        Case{{{"x-filename", "a.jpg"}, {"x-quality", "0"}}, 8, "invalid header x-quality"},
                        Case{{{"x-filename", "a.jpg"}, {"x-dpi", "70000"}}, 8, "invalid header x-dpi"}}) {
    expect_error(write_jpeg(table, services, c.headers, 16, c.height), c.error);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a.jpg"}) << c.error;
    EXPECT_EQ(read_text(dir / "a.jpg"), "old") << c.error;
  }
}

TEST_F(ExportCommandsTest, ShowInExplorerRevealsExistingEntriesOnly) {
  write_text(dir / "p.jpg", "p");
  expect_null(call("show_in_explorer", {{"path", dir / "p.jpg"}}));
  expect_error(call("show_in_explorer", {{"path", dir / "gone.jpg"}}), "File not found on disk");
  expect_error(call("show_in_explorer", {{"path", ""}}), "File not found on disk");
  // The two failed calls are not in this list, so the check for existence comes before the
  // platform is asked to reveal anything.
  EXPECT_EQ(platform.revealed_paths(), std::vector<std::string>{dir / "p.jpg"});
}

}  // namespace
}  // namespace albora

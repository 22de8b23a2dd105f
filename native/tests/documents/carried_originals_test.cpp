/*
 * Runs the carried-original commands through the command table, next to the file-session commands
 * they depend on, and checks both the replies and what is left on disk. A typical test opens a
 * small file through a scripted dialog answer, copies byte ranges out of the session, ends it and
 * lists the folder. How a session ends decides what becomes of its copies: a plain end keeps them,
 * a discarding end removes them, and an open session protects its own from the sweep. The last two
 * tests call the folder helpers directly, without the fixture.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <tuple>

#include "documents/carried_originals.hpp"
#include "documents/file_sessions.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/regular_file.hpp"
#include "shell/services.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

namespace fs = std::filesystem;
using testing::json_call;
using testing::read_text;
using testing::write_text;

// Uses lstat so that a link would report itself and not its target. The mask drops the file type
// but keeps the set-id and sticky bits, so a comparison with 0700 is exact. If lstat fails, the
// test is marked failed and the mode reads as 0.
mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Holds one table with both command sets and a services object whose copies go below the temporary
// directory. `platform` must stay declared before `services`, which is built from it. `dir` comes
// last, yet the constructor body may use it, since all members exist by then.
class CarriedOriginalsTest : public ::testing::Test {
 protected:
  CarriedOriginalsTest() {
    register_file_session_commands(table);
    register_carried_original_commands(table);
    // Only the path is set here; the folder is not created, so tests also cover the first copy
    // having to make it.
    services.carried_originals_folder = dir / "data/com.albora.app/carried-originals";
  }
  Reply call(const std::string& name, Json args = Json::object()) { return table.dispatch(json_call(name, std::move(args)), services); }
  // Opens `content` as a project file; answers the session's id.
  Json open(const std::string& content) {
    // Each call writes to the same path, so a test with two sessions takes what it needs from the
    // first before it opens the second.
    write_text(dir / "in.album", content);
    // The answer has to be queued before begin_open asks for a file.
    platform.push(ScriptedAnswer{"open", false, {dir / "in.album"}});
    Reply begun = call("begin_open");
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which does not compile in a
    // function that returns one.
    EXPECT_TRUE(begun.is_json()) << begun.error();
    return begun.json()["session"];
  }
  std::string folder() const { return services.carried_originals_folder; }
  std::vector<std::string> copies() const {
    std::vector<std::string> out;
    // directory_iterator throws on a missing folder, and before the first copy there may be none.
    if (!fs::exists(folder())) return out;
    for (const auto& e : fs::directory_iterator(folder())) out.push_back(e.path().string());
    // Directory order is unspecified; sorting lets tests compare whole lists.
    std::sort(out.begin(), out.end());
    return out;
  }

  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table;
  testing::TempDir dir;
};

TEST_F(CarriedOriginalsTest, AnOriginalIsCopiedOutUnderAGeneratedNameInAPrivateFolder) {
  // 4 + 11 + 4 bytes: the read takes HEAD, the copy takes the next 11, and the last read must
  // start at byte 15 to see TAIL.
  const Json session = open("HEAD<png bytes>TAIL");
  EXPECT_EQ(call("read_chunk", {{"session", session}, {"len", 4}}).bytes().size(), 4u);
  Reply copied = call("extract_original", {{"session", session}, {"len", 11}, {"type", "image/png"}});
  ASSERT_TRUE(copied.is_json()) << copied.error();
  const std::string path = copied.json()["path"];
  EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder()));
  EXPECT_TRUE(path.ends_with(".png")) << path;
  EXPECT_TRUE(is_carried_name(fs::path(path).filename().string())) << path;
  EXPECT_EQ(read_text(path), "<png bytes>");
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_EQ(mode_of(folder()), 0700u);
  const Reply tail = call("read_chunk", {{"session", session}, {"len", 4}});
  EXPECT_EQ(std::string(tail.bytes().begin(), tail.bytes().end()), "TAIL") << "the session reads on after the copy";
  ASSERT_TRUE(call("end_open", {{"session", session}}).is_json());
  EXPECT_EQ(copies(), std::vector<std::string>{path}) << "a read that ended well keeps its copies";
}

TEST_F(CarriedOriginalsTest, NothingFromTheFileBecomesPartOfAPath) {
  const Json session = open(std::string(30, 'x'));
  // The last two types must fall back to .jpg. "image/png/../x" begins with a known type, so
  // matching by prefix would wrongly give .png. The five copies use 10 of the 30 bytes.
  const std::vector<std::pair<std::string, std::string>> types = {
      {"image/jpeg", ".jpg"}, {"image/webp", ".webp"}, {"image/tiff", ".tif"}, {"image/../../../etc/passwd", ".jpg"},
      {"image/png/../x", ".jpg"},
  };
  std::set<std::string> seen;
  for (const auto& [type, extension] : types) {
    Reply copied = call("extract_original", {{"session", session}, {"len", 2}, {"type", type}});
    ASSERT_TRUE(copied.is_json()) << type << ": " << copied.error();
    const std::string path = copied.json()["path"];
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder())) << type;
    EXPECT_TRUE(path.ends_with(extension)) << type << ": " << path;
    // insert reports false for a path already in the set, so each copy needs a name of its own.
    EXPECT_TRUE(seen.insert(path).second) << "a name given twice: " << path;
  }
}

TEST_F(CarriedOriginalsTest, CopiesBeyondTheFileOrTheLargestPhotoAreRefusedAndLeaveNothing) {
  const Json session = open("0123456789");
  struct Case {
    const char* label;
    Json args;
    std::string error;
  };
  // The file holds 10 bytes, so 11 is one too many. The second length is beyond the file as well,
  // but its expected text shows that the photo limit is what gets reported. The last row names no
  // session and is refused although one is open.
  const std::vector<Case> cases = {
      {"longer than what is left", {{"session", session}, {"len", 11}}, "failed to fill whole buffer"},
      {"larger than any photo read", {{"session", session}, {"len", kMaxReadFileBytes + 1}}, std::string(kFileTooLargeText)},
      {"a session never begun", {{"session", 77}, {"len", 2}}, "read session 77 is not open"},
      {"no session", {{"len", 2}}, "no read file open"},
  };
  for (const auto& c : cases) {
    Reply refused = call("extract_original", c.args);
    ASSERT_TRUE(refused.is_error()) << c.label;
    EXPECT_EQ(refused.error(), c.error) << c.label;
    EXPECT_TRUE(copies().empty()) << c.label;
  }
  // The refusals above must not have moved the read position: skipping 6 of 10 bytes leaves 4,
  // skipping 5 is refused without using them up, and the final read still gets "6789".
  EXPECT_TRUE(call("skip_chunk", {{"session", session}, {"len", 6}}).is_json());
  EXPECT_EQ(call("skip_chunk", {{"session", session}, {"len", 5}}).error(), "failed to fill whole buffer");
  const Reply rest = call("read_chunk", {{"session", session}, {"len", 4}});
  ASSERT_TRUE(rest.is_bytes()) << rest.error();
  EXPECT_EQ(std::string(rest.bytes().begin(), rest.bytes().end()), "6789");
}

// Two sessions are open at once, and the good one ends first. Discarding the other afterwards must
// remove its two copies and leave the one that belongs to the finished session.
TEST_F(CarriedOriginalsTest, AFailedOpenDiscardsTheCopiesOfItsSession) {
  const Json failed = open("aabbcc");
  ASSERT_TRUE(call("extract_original", {{"session", failed}, {"len", 2}}).is_json());
  ASSERT_TRUE(call("extract_original", {{"session", failed}, {"len", 2}}).is_json());
  const Json good = open("ddee");
  Reply kept = call("extract_original", {{"session", good}, {"len", 2}});
  ASSERT_TRUE(kept.is_json());
  ASSERT_TRUE(call("end_open", {{"session", good}}).is_json());
  ASSERT_TRUE(call("end_open", {{"session", failed}, {"discard", true}}).is_json());
  EXPECT_EQ(copies(), std::vector<std::string>{kept.json()["path"].get<std::string>()});
}

TEST_F(CarriedOriginalsTest, TheSweepRemovesOnlyCopiesNothingRefersTo) {
  const Json reading = open("0123456789");
  // Each call takes one more byte from the same session, giving three separate copies.
  const auto copy = [&] { return call("extract_original", {{"session", reading}, {"len", 1}}).json()["path"].get<std::string>(); };
  const std::string kept = copy();
  const std::string unused = copy();
  const std::string of_open_read = copy();
  // A plain end keeps the copies but stops protecting them, so from here only the keep list can
  // save them.
  ASSERT_TRUE(call("end_open", {{"session", reading}}).is_json());
  const Json still_reading = open("abc");
  const std::string pinned = call("extract_original", {{"session", still_reading}, {"len", 1}}).json()["path"];
  (void)of_open_read;
  // What the folder may hold besides copies is left alone.
  write_text(folder() + "/notes.txt", "not a copy");
  // The link points to a real copy, so the sweep has to judge the entry itself and not what it
  // leads to.
  fs::create_symlink(kept, folder() + "/abcdefghijklmnopqrstuvwx.jpg");

  // Four copies exist: `kept` is listed and `pinned` belongs to the open session, which leaves two
  // to remove. The listed path outside the folder matches nothing and must not cause an error.
  Reply swept = call("sweep_carried_originals", {{"keep", {kept, "/elsewhere/photo.jpg"}}});
  ASSERT_TRUE(swept.is_json()) << swept.error();
  EXPECT_EQ(swept.json(), 2) << "the unused copy and the one of the ended read";
  std::vector<std::string> expected = {kept, pinned, folder() + "/notes.txt", folder() + "/abcdefghijklmnopqrstuvwx.jpg"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(copies(), expected);
  EXPECT_FALSE(fs::exists(unused));

  ASSERT_TRUE(call("end_open", {{"session", still_reading}}).is_json());
  // The two are `kept` and `pinned`; the note and the link are still there but are not counted.
  EXPECT_EQ(call("sweep_carried_originals", {{"keep", Json::array()}}).json(), 2) << "nothing pins them any more";
  // A folder that does not exist counts as nothing to sweep, not as a failure.
  services.carried_originals_folder = dir / "never-made";
  EXPECT_EQ(call("sweep_carried_originals", {{"keep", Json::array()}}).json(), 0);
}

TEST(CarriedOriginalsFolder, FollowsTheDataHome) {
  // An absolute first value wins. A missing or relative one gives way to .local/share under the
  // home, and when the home is missing or relative too, there is no folder at all.
  const std::vector<std::tuple<const char*, const char*, std::optional<std::string>>> cases = {
      {"/xdg", "/home/u", "/xdg/com.albora.app/carried-originals"},
      {nullptr, "/home/u", "/home/u/.local/share/com.albora.app/carried-originals"},
      {"relative", "/home/u", "/home/u/.local/share/com.albora.app/carried-originals"},
      {nullptr, nullptr, std::nullopt},
      {"", "rel", std::nullopt},
  };
  for (const auto& [xdg, home, folder] : cases) EXPECT_EQ(carried_originals_folder_for(xdg, home), folder) << (xdg ? xdg : "null");
}

TEST(CarriedOriginalsFolder, IsMadePrivateAndNeverALink) {
  testing::TempDir dir;
  const std::string folder = dir / "a/b/carried";
  // The parents a and b do not exist yet, so the call has to create the whole chain.
  ensure_private_folder(folder);
  EXPECT_EQ(mode_of(folder), 0700u);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  ensure_private_folder(folder);
  EXPECT_EQ(mode_of(folder), 0700u) << "a folder opened up is closed again";
  fs::create_directory(dir / "elsewhere");
  // The target is a real directory, so a check that followed the link would accept it; the call
  // must throw instead.
  fs::create_directory_symlink(dir / "elsewhere", dir / "link");
  EXPECT_THROW(ensure_private_folder(dir / "link"), CommandError);
}

}  // namespace
}  // namespace albora

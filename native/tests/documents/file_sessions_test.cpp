#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "documents/file_io.hpp"
#include "documents/file_sessions.hpp"
#include "documents/save_choice.hpp"
#include "shell/call_runner.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/services.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

using testing::body_call;
using testing::bytes_of;
using testing::json_call;
using testing::read_text;
using testing::text_of;
using testing::write_text;

class FileSessionsTest : public ::testing::Test {
 protected:
  FileSessionsTest() { register_file_session_commands(table); }

  // Calls name the latest session begun, as the interface does, unless they name one.
  Reply call(const std::string& name, Json args = Json::object()) {
    const bool reading = name == "read_chunk" || name == "end_open";
    const bool saving = name == "write_file_chunk" || name == "end_save";
    if ((reading && read_id) || (saving && save_id)) {
      if (!args.contains("session")) args["session"] = reading ? read_id : save_id;
    }
    Reply reply = table.dispatch(json_call(name, std::move(args)), services);
    if (reply.is_json() && reply.json().is_object() && reply.json().contains("session")) {
      (name == "begin_save" ? save_id : read_id) = reply.json()["session"].get<std::uint64_t>();
    }
    return reply;
  }
  Reply write(const std::string& text) { return write_to(save_id, text); }
  Reply write_to(std::uint64_t id, const std::string& text) {
    std::map<std::string, std::string> headers;
    if (id) headers["x-session"] = std::to_string(id);
    return table.dispatch(body_call("write_chunk", bytes_of(text), headers), services);
  }
  void answer(std::string path) { platform.push(ScriptedAnswer{"", false, {std::move(path)}}); }
  void cancel() { platform.push(ScriptedAnswer{"", true, {}}); }
  static void expect_null(const Reply& r) {
    ASSERT_TRUE(r.is_json()) << r.error();
    EXPECT_TRUE(r.json().is_null()) << r.json().dump();
  }
  static void expect_error(const Reply& r, const std::string& text) {
    ASSERT_TRUE(r.is_error()) << (r.is_json() ? r.json().dump() : "bytes");
    EXPECT_EQ(r.error(), text);
  }
  // Saves `text` to `path` in one complete session.
  void save(const std::string& path, const std::string& text) {
    answer(path);
    ASSERT_TRUE(call("begin_save", {{"defaultName", "x.album"}}).is_json());
    expect_null(write(text));
    expect_null(call("end_save"));
  }

  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table;
  testing::TempDir dir;
  std::uint64_t save_id = 0;
  std::uint64_t read_id = 0;
};

// --- Calls without a session, and the form of the call ---

TEST_F(FileSessionsTest, CallsWithoutASession) {
  expect_error(call("write_chunk", {{"bytes", {1, 2, 3}}}), "expected binary body");
  expect_error(write("abc"), "no save file open");
  expect_error(call("read_chunk", {{"len", 4}}), "no read file open");
  expect_error(call("read_chunk", {{"len", 0}}), "no read file open");
  for (int i = 0; i < 2; ++i) {
    expect_null(call("end_save"));
    expect_null(call("end_open"));
  }
  expect_error(call("read_chunk", {{"len", -1}}), "invalid args `len` for command `read_chunk`: invalid value: integer `-1`, expected u64");
  expect_error(call("read_chunk"), "invalid args `len` for command `read_chunk`: command read_chunk missing required key len");
  expect_error(call("begin_save"), "invalid args `defaultName` for command `begin_save`: command begin_save missing required key defaultName");
}

TEST_F(FileSessionsTest, WriteChunkWantsABinaryBodyEvenWithASessionOpen) {
  answer(dir / "a.album");
  ASSERT_TRUE(call("begin_save", {{"defaultName", "a.album"}}).is_json());
  expect_error(call("write_chunk", {{"0", 1}}), "expected binary body");
  expect_null(call("end_save"));
  EXPECT_EQ(read_text(dir / "a.album"), "");
}

// --- Saving ---

TEST_F(FileSessionsTest, BeginSaveShowsTheProjectFilterAndProposedName) {
  cancel();
  expect_null(call("begin_save", {{"defaultName", "Summer 2024.album"}}));
  cancel();
  expect_null(call("begin_open"));
  const auto dialogs = platform.dialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  for (const auto& d : dialogs) {
    ASSERT_EQ(d.filters.size(), 1u);
    EXPECT_EQ(d.filters[0].name, "Albora project");
    EXPECT_EQ(d.filters[0].extensions, std::vector<std::string>{"album"});
  }
  EXPECT_EQ(dialogs[0].dialog, "save");
  EXPECT_EQ(dialogs[0].proposed_name, "Summer 2024.album");
  EXPECT_EQ(dialogs[1].dialog, "open");
}

TEST_F(FileSessionsTest, BeginSaveRepliesWithTheChosenFilesStem) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Trip.v2.album", "Trip.v2"}, {"Trip.album", "Trip"},   {"noext", "noext"},
      {".album", ".album"},         {"name.", "name"},        {"Été à Nice.album", "Été à Nice"},
      {"bad\xff.album", "album"},
  };
  for (const auto& [name, stem] : cases) {
    answer(dir / name);
    Reply r = call("begin_save", {{"defaultName", "x"}});
    ASSERT_TRUE(r.is_json()) << name << ": " << r.error();
    EXPECT_EQ(r.json()["name"], stem) << name;
    expect_null(call("end_save"));
  }
}

TEST_F(FileSessionsTest, SavedFileHasEveryChunkAndTheModeLessTheUmask) {
  const mode_t old_mask = ::umask(027);
  answer(dir / "Trip.album");
  Reply r = call("begin_save", {{"defaultName", "Trip.album"}});
  ::umask(old_mask);
  ASSERT_EQ(r.json()["name"], "Trip");
  for (const std::string& piece : std::vector<std::string>{"QUILLBO2", "", std::string(3 << 20, 'p'), "end"}) expect_null(write(piece));
  EXPECT_FALSE(std::filesystem::exists(dir / "Trip.album")) << "published only at the end";
  expect_null(call("end_save"));
  EXPECT_EQ(read_text(dir / "Trip.album"), "QUILLBO2" + std::string(3 << 20, 'p') + "end");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"Trip.album"}) << "no temporary file left";
  struct stat st {};
  ASSERT_EQ(::stat((dir / "Trip.album").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  expect_error(call("end_save"), "save session " + std::to_string(save_id) + " is not open");
  expect_error(write("more"), "save session " + std::to_string(save_id) + " is not open");
}

TEST_F(FileSessionsTest, FilesOnDiskAreCopiedIntoTheSessionWhenTheirSizeHolds) {
  const std::string big = testing::jpeg_start(std::string(5 << 20, 'o'));  // several pieces of any copy loop
  write_text(dir / "original.jpg", big);
  write_text(dir / "small.jpg", testing::jpeg_start("tiny"));
  write_text(dir / "id_rsa.jpg", "-----BEGIN OPENSSH PRIVATE KEY-----\n");
  std::filesystem::create_directory(dir / "folder");  // not a file
  expect_error(call("write_file_chunk", {{"path", dir / "small.jpg"}, {"size", 8}}), "no save file open");
  expect_error(call("write_file_chunk", {{"session", 99}, {"path", dir / "small.jpg"}, {"size", 8}}), "save session 99 is not open");

  answer(dir / "Trip.album");
  ASSERT_TRUE(call("begin_save", {{"defaultName", "Trip"}}).is_json());
  expect_null(write("HEAD"));
  const auto copy = [&](const std::string& path, std::uint64_t size) {
    return call("write_file_chunk", {{"path", path}, {"size", size}});
  };
  EXPECT_EQ(copy(dir / "original.jpg", big.size()).json(), true);
  // Refusals write nothing and leave the session open.
  EXPECT_EQ(copy(dir / "small.jpg", 9).json(), false) << "a file of another size than promised";
  expect_error(copy(dir / "id_rsa.jpg", 36), "The file is not a photo");
  expect_error(copy(dir / "gone.jpg", 4), "No such file or directory (os error 2)");
  expect_error(copy(dir / "folder", 0), "Is a directory (os error 21)");
  expect_error(copy("/dev/zero", 0), "The path is not a regular file");
  EXPECT_EQ(copy(dir / "small.jpg", 8).json(), true);
  expect_null(write("END"));
  expect_null(call("end_save"));
  EXPECT_EQ(read_text(dir / "Trip.album"), "HEAD" + big + testing::jpeg_start("tiny") + "END");

  // A copy that fails midway (the file-size limit) fails the session: the saved file stays.
  answer(dir / "Trip.album");
  ASSERT_TRUE(call("begin_save", {{"defaultName", "Trip"}}).is_json());
  rlimit old_limit {};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  small.rlim_cur = 1 << 20;
  ::setrlimit(RLIMIT_FSIZE, &small);
  Reply failed = copy(dir / "original.jpg", big.size());
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);
  expect_error(failed, "File too large (os error 27)");
  expect_null(call("end_save"));
  EXPECT_EQ(read_text(dir / "Trip.album"), "HEAD" + big + testing::jpeg_start("tiny") + "END");
  EXPECT_EQ(dir.names().size(), 5u) << "no temporary file left";
}

TEST_F(FileSessionsTest, CancelledDialogKeepsTheOpenSession) {
  answer(dir / "a.album");
  ASSERT_EQ(call("begin_save", {{"defaultName", "a"}}).json()["name"], "a");
  expect_null(write("abc"));
  cancel();
  expect_null(call("begin_save", {{"defaultName", "b"}}));
  expect_null(write("def"));
  expect_null(call("end_save"));
  EXPECT_EQ(read_text(dir / "a.album"), "abcdef");
}

TEST_F(FileSessionsTest, FailedBeginSaveKeepsTheOpenSession) {
  std::filesystem::create_directory(dir / "folder.album");
  answer(dir / "a.album");
  ASSERT_EQ(call("begin_save", {{"defaultName", "a"}}).json()["name"], "a");
  expect_null(write("abc"));
  answer(dir / "no-such-folder/b.album");
  expect_error(call("begin_save", {{"defaultName", "b"}}), "No such file or directory (os error 2)");
  answer(dir / "folder.album");
  expect_error(call("begin_save", {{"defaultName", "b"}}), "Is a directory (os error 21)");
  expect_null(write("def"));
  expect_null(call("end_save"));
  EXPECT_EQ(read_text(dir / "a.album"), "abcdef");
}

// --- A name typed without the extension ---

TEST(ProjectExtension, IsAddedToANameWithoutIt) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/d/Trip", "/d/Trip.album"},          {"/d/Trip.album", "/d/Trip.album"}, {"/d/Trip.ALBUM", "/d/Trip.ALBUM"},
      {"/d/Trip.", "/d/Trip.album"},         {"/d/Trip.v2", "/d/Trip.v2.album"}, {"/d/Trip.albums", "/d/Trip.albums.album"},
      {"/d/.album", "/d/.album"},            {"/d/album", "/d/album.album"},     {"Trip", "Trip.album"},
      {"/d.album/Trip", "/d.album/Trip.album"}, {"/d/", "/d/"},                  {"/", "/"},
  };
  for (const auto& [chosen, saved] : cases) EXPECT_EQ(with_project_extension(chosen), saved) << chosen;
}

TEST_F(FileSessionsTest, ANameWithoutTheExtensionIsSavedWithIt) {
  struct Case {
    const char* label;
    std::vector<std::string> existing;      // files there before, each holding "OLD"
    std::vector<ScriptedAnswer> answers;    // after the first save dialog, which answers "Trip"
    std::optional<std::string> reply;       // none: cancelled
    std::vector<std::string> asked;         // the dialogs shown, in order
    std::map<std::string, std::string> after;  // every file in the folder afterwards
  };
  const std::vector<Case> cases = {
      {"new name", {}, {}, "Trip", {"save"}, {{"Trip.album", "NEW"}}},
      {"a file of the typed name is not the one saved", {"Trip"}, {}, "Trip", {"save"}, {{"Trip", "OLD"}, {"Trip.album", "NEW"}}},
      {"existing file, replaced", {"Trip.album"}, {{"replace", false, {}}}, "Trip", {"save", "replace"}, {{"Trip.album", "NEW"}}},
      {"existing file kept, another name chosen",
       {"Trip.album"},
       {{"replace", true, {}}, {"save", false, {dir / "Other"}}},
       "Other",
       {"save", "replace", "save"},
       {{"Other.album", "NEW"}, {"Trip.album", "OLD"}}},
      {"existing file kept, then cancelled", {"Trip.album"}, {{"replace", true, {}}, {"save", true, {}}}, std::nullopt,
       {"save", "replace", "save"}, {{"Trip.album", "OLD"}}},
      {"asked again about the completed name",
       {"Trip.album", "Other.album"},
       {{"replace", true, {}}, {"save", false, {dir / "Other"}}, {"replace", false, {}}},
       "Other",
       {"save", "replace", "save", "replace"},
       {{"Other.album", "NEW"}, {"Trip.album", "OLD"}}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directory(dir.path());
    for (const auto& name : c.existing) write_text(dir / name, "OLD");
    ScriptedPlatform scripted;
    scripted.push({"save", false, {dir / "Trip"}});
    for (const auto& a : c.answers) scripted.push(a);
    Services local{scripted};

    Reply begun = table.dispatch(json_call("begin_save", {{"defaultName", "Trip.album"}}), local);
    ASSERT_TRUE(begun.is_json()) << c.label << ": " << begun.error();
    if (c.reply) {
      EXPECT_EQ(begun.json()["name"], *c.reply) << c.label;
      const std::string id = to_string(begun.json()["session"]);
      expect_null(table.dispatch(body_call("write_chunk", bytes_of("NEW"), {{"x-session", id}}), local));
      expect_null(table.dispatch(json_call("end_save", {{"session", begun.json()["session"]}}), local));
    } else {
      EXPECT_TRUE(begun.json().is_null()) << c.label;
    }

    const auto dialogs = scripted.dialogs();
    std::vector<std::string> asked;
    for (const auto& d : dialogs) asked.push_back(d.dialog);
    EXPECT_EQ(asked, c.asked) << c.label;
    for (std::size_t i = 1; i < dialogs.size(); ++i) {
      // Asked about the file the name became; chosen again where that file lies.
      if (dialogs[i].dialog == "replace") {
        EXPECT_EQ(dialogs[i].proposed_name.substr(0, dir.path().string().size()), dir.path().string()) << c.label;
        EXPECT_TRUE(dialogs[i].proposed_name.ends_with(".album")) << c.label;
      } else {
        EXPECT_EQ(dialogs[i].proposed_name, "Trip.album") << c.label;
        EXPECT_EQ(dialogs[i].start_hint, dir.path().string()) << c.label;
      }
    }
    std::map<std::string, std::string> after;
    for (const auto& name : dir.names()) after[name] = read_text(dir / name);
    EXPECT_EQ(after, c.after) << c.label;
  }
}

// --- Saving never costs the previous file ---

TEST_F(FileSessionsTest, OldFileStaysUntilTheSaveEndsWell) {
  write_text(dir / "a.album", "OLD");
  answer(dir / "a.album");
  ASSERT_EQ(call("begin_save", {{"defaultName", "a"}}).json()["name"], "a");
  EXPECT_EQ(read_text(dir / "a.album"), "OLD") << "not truncated when the dialog is confirmed";
  expect_null(write("NEW"));
  EXPECT_EQ(read_text(dir / "a.album"), "OLD");
  expect_null(call("end_save"));
  EXPECT_EQ(read_text(dir / "a.album"), "NEW");
}

TEST_F(FileSessionsTest, AbortedOrFailedSessionsKeepTheOldFile) {
  // A write past the file-size limit fails with the system's text ("File too large").
  struct Ending {
    const char* label;
    bool fail_a_write;
    Json end_args;
  };
  const std::vector<Ending> endings = {
      {"abort", false, {{"abort", true}}},
      {"failed write, plain end", true, Json::object()},
      {"failed write, abort", true, {{"abort", true}}},
  };
  for (const auto& ending : endings) {
    write_text(dir / "a.album", "OLD");
    answer(dir / "a.album");
    ASSERT_TRUE(call("begin_save", {{"defaultName", "a"}}).is_json()) << ending.label;
    expect_null(write("partial"));
    if (ending.fail_a_write) {
      rlimit old_limit {};
      ::getrlimit(RLIMIT_FSIZE, &old_limit);
      auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
      rlimit small = old_limit;
      small.rlim_cur = 4096;
      ::setrlimit(RLIMIT_FSIZE, &small);
      Reply failed = write(std::string(10000, 'x'));
      ::setrlimit(RLIMIT_FSIZE, &old_limit);
      ::signal(SIGXFSZ, old_handler);
      expect_error(failed, "File too large (os error 27)");
      expect_null(write("the session stays open after a failure"));
    }
    expect_null(call("end_save", ending.end_args));
    EXPECT_EQ(read_text(dir / "a.album"), "OLD") << ending.label;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"a.album"}) << ending.label << ": temporary file removed";
    expect_error(write("x"), "save session " + std::to_string(save_id) + " is not open");
  }
}

TEST_F(FileSessionsTest, SessionsNeverEndedAreDroppedOldestFirst) {
  write_text(dir / "old.album", "OLD");
  answer(dir / "old.album");
  ASSERT_TRUE(call("begin_save", {{"defaultName", "x"}}).is_json());
  const std::uint64_t first = save_id;
  expect_null(write("half"));
  for (std::size_t i = 0; i < SaveFiles::kMaxOpen; ++i) {
    answer(dir / ("new" + std::to_string(i) + ".album"));
    ASSERT_TRUE(call("begin_save", {{"defaultName", "x"}}).is_json());
  }
  // The first session was dropped: its temporary file is gone, its target untouched.
  expect_error(write_to(first, "more"), "save session " + std::to_string(first) + " is not open");
  EXPECT_EQ(read_text(dir / "old.album"), "OLD");
  std::size_t temporary = 0;
  for (const auto& name : dir.names()) temporary += name.ends_with(".saving");
  EXPECT_EQ(temporary, SaveFiles::kMaxOpen);
  EXPECT_FALSE(std::filesystem::exists(dir / "old.album.saving"));
}

TEST_F(FileSessionsTest, SavingThroughALinkUpdatesTheLinkedFile) {
  std::filesystem::create_directory(dir / "real");
  write_text(dir / "real/a.album", "OLD");
  std::filesystem::create_symlink(dir / "real/a.album", dir / "link.album");
  save(dir / "link.album", "NEW");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.album"));
  EXPECT_EQ(read_text(dir / "real/a.album"), "NEW");
}

TEST_F(FileSessionsTest, FileThatCannotBePutInPlaceIsAnError) {
  answer(dir / "a.album");
  ASSERT_TRUE(call("begin_save", {{"defaultName", "a"}}).is_json());
  expect_null(write("data"));
  std::filesystem::create_directory(dir / "a.album");
  std::filesystem::create_directory(dir / "a.album/inside");  // a non-empty folder cannot be replaced
  Reply end = call("end_save");
  ASSERT_TRUE(end.is_error());
  EXPECT_TRUE(end.error().ends_with("(os error 21)") || end.error().ends_with("(os error 39)")) << end.error();
  EXPECT_EQ(dir.names(), std::vector<std::string>{"a.album"}) << "temporary file removed";
  // The failed end ended the session all the same.
  expect_error(call("end_save"), "save session " + std::to_string(save_id) + " is not open");
}

// --- Sessions open together ---

TEST_F(FileSessionsTest, TwoSavesOpenTogetherEachWriteExactlyTheirOwnBytes) {
  struct Case {
    const char* label;
    bool a_ends_first;
    bool abort_a;
  };
  const std::vector<Case> cases = {
      {"the first ends first", true, false},
      {"the second ends first", false, false},
      {"the first is aborted", true, true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directory(dir.path());
    write_text(dir / "a.album", "OLD A");
    answer(dir / "a.album");
    ASSERT_TRUE(call("begin_save", {{"defaultName", "a"}}).is_json()) << c.label;
    const std::uint64_t a = save_id;
    answer(dir / "b.album");
    ASSERT_TRUE(call("begin_save", {{"defaultName", "b"}}).is_json()) << c.label;
    const std::uint64_t b = save_id;
    ASSERT_NE(a, b);
    for (int i = 0; i < 3; ++i) {
      expect_null(write_to(a, "A" + std::to_string(i)));
      expect_null(write_to(b, "B" + std::to_string(i)));
    }
    const std::string piece = testing::jpeg_start("<original>");
    write_text(dir / "piece.jpg", piece);
    expect_null(write_to(a, ""));
    EXPECT_EQ(call("write_file_chunk", {{"session", a}, {"path", dir / "piece.jpg"}, {"size", piece.size()}}).json(), true);
    const auto end = [&](std::uint64_t id, bool abort) { expect_null(call("end_save", {{"session", id}, {"abort", abort}})); };
    if (c.a_ends_first) {
      end(a, c.abort_a);
      expect_null(write_to(b, "!"));
      end(b, false);
    } else {
      expect_null(write_to(b, "!"));
      end(b, false);
      expect_null(write_to(a, "."));
      end(a, c.abort_a);
    }
    const std::string a_written = "A0A1A2" + piece + (c.a_ends_first ? "" : ".");
    EXPECT_EQ(read_text(dir / "a.album"), c.abort_a ? "OLD A" : a_written) << c.label;
    EXPECT_EQ(read_text(dir / "b.album"), "B0B1B2!") << c.label;
    for (const auto& name : dir.names()) EXPECT_FALSE(name.ends_with(".saving")) << c.label << ": " << name;
  }
}

TEST_F(FileSessionsTest, ACallNamingASessionNotOpenIsRefusedAndTouchesNoFile) {
  write_text(dir / "in.album", "0123456789");
  answer(dir / "in.album");
  ASSERT_TRUE(call("begin_open").is_json());
  const std::uint64_t reading = read_id;
  expect_null(call("end_open"));
  write_text(dir / "kept.album", "KEPT");
  answer(dir / "kept.album");
  ASSERT_TRUE(call("begin_save", {{"defaultName", "x"}}).is_json());
  const std::uint64_t ended = save_id;
  expect_null(write("gone"));
  expect_null(call("end_save", {{"abort", true}}));
  write_text(dir / "open.album", "OLD");
  answer(dir / "open.album");
  ASSERT_TRUE(call("begin_save", {{"defaultName", "x"}}).is_json());
  const std::uint64_t open = save_id;
  expect_null(write("mine"));
  write_text(dir / "photo.jpg", "1234");
  const auto names_before = dir.names();

  struct Case {
    const char* label;
    Call call;
    std::string error;
  };
  const auto saving = [](std::uint64_t id) { return "save session " + std::to_string(id) + " is not open"; };
  const std::vector<Case> cases = {
      {"a chunk for a session that ended", body_call("write_chunk", bytes_of("x"), {{"x-session", std::to_string(ended)}}), saving(ended)},
      {"a chunk for a session never begun", body_call("write_chunk", bytes_of("x"), {{"x-session", "999"}}), saving(999)},
      {"a chunk naming no session", body_call("write_chunk", bytes_of("x")), "no save file open"},
      {"a chunk with an ill-formed id", body_call("write_chunk", bytes_of("x"), {{"x-session", "1x"}}),
       "invalid args `x-session` for command `write_chunk`: expected a decimal session id"},
      {"a file copy for a session that ended", json_call("write_file_chunk", {{"session", ended}, {"path", dir / "photo.jpg"}, {"size", 4}}),
       saving(ended)},
      {"the end of a session that ended", json_call("end_save", {{"session", ended}}), saving(ended)},
      {"a read for a read session that ended", json_call("read_chunk", {{"session", reading}, {"len", 2}}),
       "read session " + std::to_string(reading) + " is not open"},
      {"a save session's id given to a read", json_call("read_chunk", {{"session", open}, {"len", 2}}),
       "read session " + std::to_string(open) + " is not open"},
      {"the end of a read session that ended", json_call("end_open", {{"session", reading}}),
       "read session " + std::to_string(reading) + " is not open"},
  };
  for (const auto& c : cases) expect_error(table.dispatch(c.call, services), c.error);
  EXPECT_EQ(dir.names(), names_before) << "no file was made or removed";
  EXPECT_EQ(read_text(dir / "kept.album"), "KEPT");
  expect_null(call("end_save", {{"session", open}}));
  EXPECT_EQ(read_text(dir / "open.album"), "mine") << "the open session got none of the refused bytes";
}

// --- An ended session keeps its own descriptor ---

TEST_F(FileSessionsTest, AnEndedSessionStaysOpenForAWriteStillUnderWay) {
  answer(dir / "a.album");
  ASSERT_TRUE(call("begin_save", {{"defaultName", "a"}}).is_json());
  expect_null(write("first "));
  // What write_chunk holds while it writes.
  std::shared_ptr<SavingFile> in_flight = services.save_files.get(save_id);
  const std::string old_temp = in_flight->temp_path;
  expect_null(call("end_save", {{"abort", true}}));
  answer(dir / "b.album");
  ASSERT_TRUE(call("begin_save", {{"defaultName", "b"}}).is_json());
  // A file opened now must not get the ended session's descriptor number.
  testing::UniqueFile bystander(dir / "bystander");
  ASSERT_GE(in_flight->fd.get(), 0) << "the descriptor was taken from under the write";
  EXPECT_NE(in_flight->fd.get(), bystander.fd());
  EXPECT_FALSE(write_all(in_flight->fd.get(), reinterpret_cast<const std::uint8_t*>("late"), 4));
  EXPECT_EQ(read_text(old_temp), "first late") << "the late chunk lands in its own session's file";
  EXPECT_EQ(read_text(dir / "bystander"), "");
  in_flight.reset();  // the write is over: its last owner closes and removes the file
  EXPECT_FALSE(std::filesystem::exists(old_temp));
  expect_null(write("second"));
  expect_null(call("end_save"));
  EXPECT_EQ(read_text(dir / "b.album"), "second");
  EXPECT_FALSE(std::filesystem::exists(dir / "a.album"));
}

TEST_F(FileSessionsTest, ChunksLandOnlyInTheirOwnSessionWhileOthersBeginAndEnd) {
  // The event thread writes one session's chunks while a worker begins and ends other sessions
  // again and again and other files are opened (each would take a descriptor number that was
  // closed too early).
  constexpr int kOthers = 200;
  answer(dir / "mine.album");
  ASSERT_TRUE(call("begin_save", {{"defaultName", "mine"}}).is_json());
  const std::uint64_t mine = save_id;
  std::atomic<bool> done{false};
  std::atomic<int> writes{0};
  std::thread event_thread([&] {
    while (!done) {
      Reply r = write_to(mine, "W");
      EXPECT_FALSE(r.is_error()) << r.error();
      ++writes;
    }
  });
  std::vector<testing::UniqueFile> bystanders;
  for (int i = 0; i < kOthers; ++i) {
    answer(dir / ("t" + std::to_string(i) + ".album"));
    Reply other = table.dispatch(json_call("begin_save", {{"defaultName", "t"}}), services);
    ASSERT_TRUE(other.is_json());
    expect_null(table.dispatch(json_call("end_save", {{"session", other.json()["session"]}}), services));
    bystanders.emplace_back(dir / ("bystander-" + std::to_string(i)));
  }
  done = true;
  event_thread.join();
  expect_null(call("end_save", {{"session", mine}}));
  EXPECT_GT(writes.load(), 0);
  for (int i = 0; i < kOthers; ++i) {
    EXPECT_EQ(read_text(dir / ("bystander-" + std::to_string(i))), "") << "a chunk landed in bystander " << i;
    EXPECT_EQ(read_text(dir / ("t" + std::to_string(i) + ".album")), "") << "a chunk landed in session t" << i;
  }
  const std::string written = read_text(dir / "mine.album");
  EXPECT_EQ(written, std::string(static_cast<std::size_t>(writes.load()), 'W'));
  for (const auto& name : dir.names()) EXPECT_FALSE(name.ends_with(".saving")) << name << " left behind";
}

// --- The safe save keeps what it replaces ---

TEST_F(FileSessionsTest, TheSavedFileKeepsTheReplacedFilesMode) {
  const mode_t old_mask = ::umask(022);
  for (const mode_t mode : {0600u, 0640u, 0660u, 0604u, 0644u, 0666u}) {
    write_text(dir / "a.album", "OLD");
    ASSERT_EQ(::chmod((dir / "a.album").c_str(), mode), 0);
    save(dir / "a.album", "NEW");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "a.album").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(read_text(dir / "a.album"), "NEW");
  }
  ::umask(old_mask);
}

TEST_F(FileSessionsTest, TheTemporaryFileIsNeverMoreOpenThanTheFileItReplaces) {
  const mode_t old_mask = ::umask(022);
  write_text(dir / "a.album", "OLD");
  ASSERT_EQ(::chmod((dir / "a.album").c_str(), 0600), 0);
  answer(dir / "a.album");
  ASSERT_TRUE(call("begin_save", {{"defaultName", "a"}}).is_json());
  ::umask(old_mask);
  struct stat st {};
  ASSERT_EQ(::stat(services.save_files.get(save_id)->temp_path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  expect_null(call("end_save", {{"abort", true}}));
}

TEST_F(FileSessionsTest, EndSaveSyncsOffTheEventThreadAndRepliesWhenDone) {
  testing::QueueExecutor executor;
  auto submit = [&](Call c) {
    auto reply = std::make_shared<std::optional<Reply>>();
    submit_call(table, services, executor, std::move(c), [reply](Reply r) { *reply = std::move(r); });
    return reply;
  };
  write_text(dir / "a.album", "OLD");
  answer(dir / "a.album");
  auto begun = submit(testing::json_call("begin_save", {{"defaultName", "a"}}));
  executor.drain();
  ASSERT_TRUE(*begun && (*begun)->is_json());
  Json id = (*begun)->json()["session"];
  const std::map<std::string, std::string> header = {{"x-session", to_string(id)}};
  auto written = submit(testing::body_call("write_chunk", bytes_of("NEW"), header));
  ASSERT_TRUE(*written) << "write_chunk replies inline";
  auto ended = submit(testing::json_call("end_save", {{"session", id}}));
  EXPECT_FALSE(*ended) << "the reply waits for the sync";
  EXPECT_EQ(executor.tasks.size(), 1u) << "the sync and rename wait for a worker";
  EXPECT_EQ(read_text(dir / "a.album"), "OLD");
  EXPECT_TRUE(submit(testing::body_call("write_chunk", bytes_of("x"), header))->value().is_error()) << "the session has ended";
  executor.drain();
  ASSERT_TRUE(*ended);
  expect_null(**ended);
  EXPECT_EQ(read_text(dir / "a.album"), "NEW");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"a.album"});

  // A failure of the move reaches the reply with the system's text.
  answer(dir / "b.album");
  begun = submit(testing::json_call("begin_save", {{"defaultName", "b"}}));
  executor.drain();
  std::filesystem::create_directories(dir / "b.album/inside");
  ended = submit(testing::json_call("end_save", {{"session", (*begun)->json()["session"]}}));
  executor.drain();
  ASSERT_TRUE(*ended && (*ended)->is_error());
  EXPECT_TRUE((*ended)->error().ends_with("(os error 21)") || (*ended)->error().ends_with("(os error 39)"))
      << (*ended)->error();
}

// --- Reading ---

TEST_F(FileSessionsTest, ReadChunksOfExactLength) {
  write_text(dir / "p.album", "0123456789ABCD");
  answer(dir / "p.album");
  Reply begin = call("begin_open");
  ASSERT_TRUE(begin.is_json()) << begin.error();
  EXPECT_EQ(begin.json()["size"], 14);
  Reply empty = call("read_chunk", {{"len", 0}});
  ASSERT_TRUE(empty.is_bytes());
  EXPECT_TRUE(empty.bytes().empty());
  EXPECT_EQ(text_of(call("read_chunk", {{"len", 10}}).bytes()), "0123456789");
  expect_error(call("read_chunk", {{"len", 10}}), "failed to fill whole buffer");  // 4 left
  expect_error(call("read_chunk", {{"len", 4}}), "failed to fill whole buffer");   // at the end now
  EXPECT_TRUE(call("read_chunk", {{"len", 0}}).bytes().empty());
  expect_null(call("end_open"));
  expect_error(call("end_open"), "read session " + std::to_string(read_id) + " is not open");
  expect_error(call("read_chunk", {{"len", 1}}), "read session " + std::to_string(read_id) + " is not open");
  expect_null(call("end_open", {{"session", nullptr}}));  // an end naming no session has nothing to end
}

TEST_F(FileSessionsTest, HugeLenFailsWithoutReservingIt) {
  write_text(dir / "p.album", "tiny");
  answer(dir / "p.album");
  ASSERT_EQ(call("begin_open").json()["size"], 4);
  // 1 TiB: reserving it first would fail with an allocation error instead.
  expect_error(call("read_chunk", {{"len", std::uint64_t{1} << 40}}), "failed to fill whole buffer");
}

TEST_F(FileSessionsTest, CancelledOrFailedOpenKeepsTheReadSession) {
  write_text(dir / "p.album", "abcdef");
  answer(dir / "p.album");
  ASSERT_EQ(call("begin_open").json()["size"], 6);
  EXPECT_EQ(text_of(call("read_chunk", {{"len", 2}}).bytes()), "ab");
  cancel();
  expect_null(call("begin_open"));
  answer(dir / "missing.album");
  expect_error(call("begin_open"), "No such file or directory (os error 2)");
  EXPECT_EQ(text_of(call("read_chunk", {{"len", 4}}).bytes()), "cdef");
  // A new confirmed open is a session of its own, from the beginning.
  answer(dir / "p.album");
  ASSERT_EQ(call("begin_open").json()["size"], 6);
  EXPECT_EQ(text_of(call("read_chunk", {{"len", 6}}).bytes()), "abcdef");
}

TEST_F(FileSessionsTest, SaveAndReadSessionsAreIndependent) {
  write_text(dir / "in.album", "input");
  answer(dir / "in.album");
  ASSERT_EQ(call("begin_open").json()["size"], 5);
  answer(dir / "out.album");
  ASSERT_TRUE(call("begin_save", {{"defaultName", "out"}}).is_json());
  expect_null(write(text_of(call("read_chunk", {{"len", 5}}).bytes())));
  expect_null(call("end_open"));
  expect_null(write("!"));
  expect_null(call("end_save"));
  EXPECT_EQ(read_text(dir / "out.album"), "input!");
}

}  // namespace
}  // namespace albora

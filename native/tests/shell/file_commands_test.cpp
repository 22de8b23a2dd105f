/*
 * Runs the file commands against real files in a temporary directory and checks their replies
 * through the command table. read_file_bytes answers one whole photo or an error text, while
 * file_versions answers size and modification time for a list of paths and skips those it cannot
 * report. The tests set up links, devices, exact times and a sparse file, because the two commands
 * treat such paths differently.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "intake/files/file_commands.hpp"
#include "shell/regular_file.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/services.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

using testing::json_call;

class FileCommandsTest : public ::testing::Test {
 protected:
  FileCommandsTest() { register_file_commands(table); }
  Reply call(const std::string& name, Json args) { return table.dispatch(json_call(name, std::move(args)), services); }
  void set_mtime(const std::string& path, time_t secs, long nanos) {
    // utimensat takes the access time first and the modification time second; both get the same
    // value.
    timespec times[2] = {{secs, nanos}, {secs, nanos}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table;
  testing::TempDir dir;
};

TEST_F(FileCommandsTest, ReadFileBytesAnswersTheWholeFile) {
  std::string content = testing::jpeg_start();
  // The bytes run through all 256 values, zero included, so a reply cut at a NUL or changed as
  // text would not compare equal.
  for (int i = 0; i < 200000; ++i) content.push_back(static_cast<char>(i * 7 % 256));
  testing::write_text(dir / "photo.jpg", content);
  Reply whole = call("read_file_bytes", {{"path", dir / "photo.jpg"}});
  // In a sealed file of exactly the file's size, which the bridge hands on as it is.
  ASSERT_TRUE(whole.is_sealed_bytes());
  EXPECT_EQ(testing::text_of(testing::reply_bytes(whole)), content);
}

TEST_F(FileCommandsTest, ReadFileBytesFailsWithTheSystemsText) {
  // Before, /dev/zero ended in std::terminate and a FIFO blocked the worker for ever.
  ASSERT_EQ(::symlink("/dev/zero", (dir / "zero.jpg").c_str()), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
  ASSERT_EQ(::mkfifo((dir / "fifo.jpg").c_str(), 0600), 0);
  testing::write_text(dir / "empty.jpg", "");
  // A directory keeps the system's own error, while devices and FIFOs get the command's text. The
  // link to /dev/zero is refused like the device, so the target is judged and not the link.
  const std::vector<std::pair<Json, std::string>> cases = {
      {{{"path", dir / "missing.jpg"}}, "No such file or directory (os error 2)"},
      {{{"path", dir.path().string()}}, "Is a directory (os error 21)"},
      {{{"path", dir / "missing/x.jpg"}}, "No such file or directory (os error 2)"},
      {{{"path", dir / "empty.jpg"}}, "The file is not a photo"},
      {{{"path", "/dev/zero"}}, "The path is not a regular file"},
      {{{"path", dir / "zero.jpg"}}, "The path is not a regular file"},
      {{{"path", dir / "fifo.jpg"}}, "The path is not a regular file"},
      {Json::object(), "invalid args `path` for command `read_file_bytes`: command read_file_bytes missing required key path"},
  };
  for (const auto& [args, text] : cases) {
    Reply r = call("read_file_bytes", args);
    ASSERT_TRUE(r.is_error()) << args.dump();
    EXPECT_EQ(r.error(), text);
  }
}

TEST_F(FileCommandsTest, FileVersionsKeepsOrderAndLeavesOutFailures) {
  testing::write_text(dir / "a.jpg", testing::jpeg_start("12345"));
  testing::write_text(dir / "c.jpg", testing::jpeg_start("1"));
  testing::write_text(dir / "old.jpg", testing::jpeg_start("1"));
  // 123999999 ns is 123.999999 ms, so the expected time is 1700000000 * 1000 + 123. For c.jpg,
  // 999000 ns is 0.999 ms and adds nothing to the 1000.
  set_mtime(dir / "a.jpg", 1700000000, 123999999);  // milliseconds round down
  set_mtime(dir / "c.jpg", 1, 999000);
  set_mtime(dir / "old.jpg", -5, 0);                 // before 1970: left out
  ASSERT_EQ(::symlink((dir / "a.jpg").c_str(), (dir / "link.jpg").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "gone.jpg").c_str(), (dir / "dangling.jpg").c_str()), 0);

  Reply r = call("file_versions", {{"paths", {dir / "a.jpg", dir / "missing.jpg", dir / "c.jpg", dir / "old.jpg",
                                              dir / "link.jpg", dir / "dangling.jpg", dir / "a.jpg"}}});
  ASSERT_TRUE(r.is_json()) << r.error();
  // Seven paths give four entries. The link appears under its own path with its target's size and
  // time, and a.jpg, asked for twice, is answered twice. The sizes are the four bytes of
  // jpeg_start plus the text: 4 + 5 = 9 and 4 + 1 = 5.
  const Json want = Json::array({
      {{"path", dir / "a.jpg"}, {"size", 9}, {"modified_ms", 1700000000123ull}},
      {{"path", dir / "c.jpg"}, {"size", 5}, {"modified_ms", 1000}},
      {{"path", dir / "link.jpg"}, {"size", 9}, {"modified_ms", 1700000000123ull}},  // the link is followed
      {{"path", dir / "a.jpg"}, {"size", 9}, {"modified_ms", 1700000000123ull}},
  });
  EXPECT_EQ(r.json(), want);
  EXPECT_EQ(call("file_versions", {{"paths", Json::array()}}).json(), Json::array());
}

TEST_F(FileCommandsTest, APhotoTooLargeToReadStillHasItsVersion) {
  // Sparse: a JPEG's first bytes, then nothing on disk up to one byte past the read bound.
  testing::write_text(dir / "huge.jpg", testing::jpeg_start());
  // Enlarging with truncate leaves a hole that reads as zeros, so the size grows without the data
  // being written.
  ASSERT_EQ(::truncate((dir / "huge.jpg").c_str(), static_cast<off_t>(kMaxReadFileBytes + 1)), 0);
  Reply versions = call("file_versions", {{"paths", {dir / "huge.jpg"}}});
  ASSERT_TRUE(versions.is_json()) << versions.error();
  ASSERT_EQ(versions.json().size(), 1u);
  EXPECT_EQ(versions.json()[0].at("size"), kMaxReadFileBytes + 1);
  // The same file is refused here, so the bound belongs to reading the content and not to
  // reporting a version.
  Reply bytes = call("read_file_bytes", {{"path", dir / "huge.jpg"}});
  ASSERT_TRUE(bytes.is_error());
  EXPECT_EQ(bytes.error(), std::string(kFileTooLargeText));
}

}  // namespace
}  // namespace albora

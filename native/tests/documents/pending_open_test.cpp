#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "documents/file_sessions.hpp"
#include "documents/pending_open.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/services.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

namespace fs = std::filesystem;
using testing::json_call;

class PendingOpenTest : public ::testing::Test {
 protected:
  PendingOpenTest() {
    register_file_session_commands(table);
    register_pending_open_command(table);
    folder = fs::temp_directory_path() / ("albora-pending-" + std::to_string(::getpid()));
    fs::create_directories(folder);
  }
  ~PendingOpenTest() override { fs::remove_all(folder); }

  Reply take() { return table.dispatch(json_call("begin_open_pending", Json::object()), services); }
  std::string file(const std::string& name, const std::string& bytes) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table;
  fs::path folder;
};

TEST_F(PendingOpenTest, NothingHandedOverAnswersNull) {
  const Reply reply = take();
  ASSERT_TRUE(reply.is_json()) << reply.error();
  EXPECT_TRUE(reply.json().is_null());
}

TEST_F(PendingOpenTest, AHandedOverFileIsReadLikeAChosenOneAndTakenOnce) {
  const std::string path = file("trip.album", std::string("QUILLBO2\x02\0\0\0{}", 14));
  hand_over_project_file(services, path);
  const Reply size = take();
  ASSERT_TRUE(size.is_json()) << size.error();
  EXPECT_EQ(size.json()["size"], 14);
  const Json session = size.json()["session"];
  const Reply head = table.dispatch(json_call("read_chunk", {{"session", session}, {"len", 8}}), services);
  ASSERT_TRUE(head.is_bytes()) << head.error();
  EXPECT_EQ(std::string(head.bytes().begin(), head.bytes().end()), "QUILLBO2");
  table.dispatch(json_call("end_open", {{"session", session}}), services);
  EXPECT_TRUE(take().json().is_null());
}

TEST_F(PendingOpenTest, TheLastFileHandedOverWins) {
  hand_over_project_file(services, file("first.album", "1"));
  hand_over_project_file(services, file("second.album", "22"));
  EXPECT_EQ(take().json()["size"], 2);
  EXPECT_TRUE(take().json().is_null());
}

TEST_F(PendingOpenTest, PathsThatAreNotReadableRegularFilesAreRefusedByName) {
  const std::string missing = (folder / "gone.album").string();
  const std::string fifo = (folder / "pipe.album").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string named_folder = (folder / "folder.album").string();
  fs::create_directory(named_folder);
  const std::string long_path = "/" + std::string(5000, 'a');
  const std::pair<std::string, std::string> cases[] = {
      {missing, "Could not open \"" + missing + "\": No such file or directory (os error 2)"},
      {named_folder, "Could not open \"" + named_folder + "\": Is a directory (os error 21)"},
      {fifo, "Could not open \"" + fifo + "\": The path is not a regular file"},
      {"/dev/null", "Could not open \"/dev/null\": The path is not a regular file"},
      {"", "Could not open \"\": no file was named"},
      {long_path, "Could not open \"/" + std::string(199, 'a') + "…\": the path is too long"},
      {"/tmp/caf\xe9-\xff.album", "Could not open \"/tmp/caf?-?.album\": No such file or directory (os error 2)"},
  };
  for (const auto& [path, message] : cases) {
    hand_over_project_file(services, path);
    const Reply reply = take();
    ASSERT_TRUE(reply.is_error()) << path;
    EXPECT_EQ(reply.error(), message);
    // A refusal starts no session and leaves nothing waiting.
    EXPECT_TRUE(services.read_files.all().empty());
    EXPECT_TRUE(take().json().is_null());
  }
}

TEST_F(PendingOpenTest, SomethingThatIsNoLocalFileIsRefusedWithItsReason) {
  hand_over_unopenable(services, "sftp://host/trip.album", "not a local file");
  const Reply reply = take();
  ASSERT_TRUE(reply.is_error());
  EXPECT_EQ(reply.error(), "Could not open \"sftp://host/trip.album\": not a local file");
}

}  // namespace
}  // namespace albora

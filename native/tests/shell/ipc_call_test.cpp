#include <gtest/gtest.h>

#include "documents/file_sessions.hpp"
#include "intake/files/file_commands.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/ipc_call.hpp"
#include "shell/services.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

using testing::bytes_of;

class IpcCallTest : public ::testing::Test {
 protected:
  IpcCallTest() {
    register_file_session_commands(table);
    register_file_commands(table);
  }
  Reply send(const std::string& name, const std::string& content_type, const std::string& body) {
    return table.dispatch(call_from_request(name, content_type, bytes_of(body), {{"x-a", "1"}}), services);
  }
  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table;
};

TEST_F(IpcCallTest, RequestsBecomeBodiesOrArguments) {
  const Call bytes = call_from_request("c", "application/octet-stream", bytes_of("{}"), {{"x-thumb-max", "400"}});
  ASSERT_TRUE(bytes.has_body());
  EXPECT_EQ(testing::text_of(*bytes.body), "{}");
  EXPECT_EQ(bytes.headers.at("x-thumb-max"), "400");
  EXPECT_FALSE(bytes.args);

  const Call json = call_from_request("c", "application/json", bytes_of(R"({"path":"/a"})"), {{"x-a", "1"}});
  ASSERT_TRUE(json.args);
  EXPECT_EQ(*json.args, Json({{"path", "/a"}}));
  EXPECT_FALSE(json.has_body());
  EXPECT_TRUE(json.headers.empty());
  EXPECT_FALSE(json.args_error);

  const Call empty = call_from_request("c", "application/json", {}, {});
  EXPECT_EQ(empty.args, Json::object());
  EXPECT_FALSE(empty.args_error);
}

TEST_F(IpcCallTest, WriteChunkAnswersExpectedBinaryBodyForEveryOtherForm) {
  // Before, a body that was not a JSON object was refused by the transport with its own text.
  const std::vector<std::pair<std::string, std::string>> forms = {
      {"application/json", "{}"},      {"application/json", ""},         {"application/json", "[1,2,3]"},
      {"application/json", "\"AQI\""}, {"application/json", "null"},     {"application/json", "{not json"},
      {"text/plain", "hello"},         {"", "raw"},                      {"application/json", R"({"bytes":[1,2]})"},
  };
  for (const auto& [type, body] : forms) {
    const Reply r = send("write_chunk", type, body);
    ASSERT_TRUE(r.is_error()) << type << " " << body;
    EXPECT_EQ(r.error(), "expected binary body") << type << " " << body;
  }
  // Raw bytes reach the session check.
  EXPECT_EQ(send("write_chunk", "application/octet-stream", "").error(), "no save file open");
  EXPECT_EQ(send("write_chunk", "application/octet-stream", "abc").error(), "no save file open");
}

TEST_F(IpcCallTest, CommandsThatReadArgumentsRefuseOtherForms) {
  const std::string not_an_object = "invalid args for command `read_file_bytes`: the arguments must be a JSON object";
  EXPECT_EQ(send("read_file_bytes", "application/json", "[\"/etc/hostname\"]").error(), not_an_object);
  EXPECT_EQ(send("read_file_bytes", "application/json", "{not json").error(), not_an_object);
  EXPECT_EQ(send("read_file_bytes", "application/json", "{}").error(),
            "invalid args `path` for command `read_file_bytes`: command read_file_bytes missing required key path");
  EXPECT_EQ(send("end_save", "application/json", "[true]").error(),
            "invalid args for command `end_save`: the arguments must be a JSON object");
  EXPECT_EQ(send("end_open", "application/json", "[1]").error(),
            "invalid args for command `end_open`: the arguments must be a JSON object");
  // A command that reads no arguments has nothing to refuse: the open dialog shows, and is cancelled.
  platform.push(ScriptedAnswer{"open", true, {}, {}});
  const Reply cancelled = send("begin_open", "application/json", "[1]");
  ASSERT_TRUE(cancelled.is_json()) << cancelled.error();
  EXPECT_TRUE(cancelled.json().is_null());
}

}  // namespace
}  // namespace albora

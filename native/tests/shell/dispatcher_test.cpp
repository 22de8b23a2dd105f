/*
 * Checks the command table and the helpers handlers use to read their input. dispatch looks a
 * command up by its exact name, runs the handler and returns its reply, turning whatever the
 * handler throws into an error reply. The argument helpers rely on that: they throw CommandError
 * with a text naming the argument and the command, and leave the conversion to dispatch. The
 * fixture tests go through the table, while the ArgsTest cases call the helpers directly and see
 * the exceptions themselves.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/scripted_platform.hpp"
#include "shell/args.hpp"
#include "shell/dispatcher.hpp"
#include "shell/services.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

using testing::body_call;
using testing::json_call;

class DispatcherTest : public ::testing::Test {
 protected:
  ScriptedPlatform platform;
  // Members are constructed in the order they are declared, so platform has to stand before the
  // services built on it.
  Services services{platform};
  CommandTable table;
};

TEST_F(DispatcherTest, SelectsByLengthThenName) {
  // Same length, different names; and a name that is a prefix of another.
  table.add("read_a", Mode::Inline, [](const Call&, Services&) { return Reply(Json("a")); });
  table.add("read_b", Mode::Inline, [](const Call&, Services&) { return Reply(Json("b")); });
  // This name is one character longer than read_a and starts with it, so a lookup that compared
  // only a prefix could pick the wrong handler. Its different mode shows that find returns the
  // right entry too.
  table.add("read_ab", Mode::Task, [](const Call&, Services&) { return Reply(Json("ab")); });
  EXPECT_EQ(table.dispatch(json_call("read_a"), services).json(), "a");
  EXPECT_EQ(table.dispatch(json_call("read_b"), services).json(), "b");
  EXPECT_EQ(table.dispatch(json_call("read_ab"), services).json(), "ab");
  // Asserted first because the next line dereferences the pointer.
  ASSERT_NE(table.find("read_ab"), nullptr);
  EXPECT_EQ(table.find("read_ab")->mode, Mode::Task);
  EXPECT_EQ(table.find("read_a")->mode, Mode::Inline);
}

// The mode is replaced together with the handler; keeping the old one would run the new handler on
// the wrong thread.
TEST_F(DispatcherTest, SecondRegistrationReplacesFirst) {
  table.add("x", Mode::Inline, [](const Call&, Services&) { return Reply(Json(1)); });
  table.add("x", Mode::Task, [](const Call&, Services&) { return Reply(Json(2)); });
  EXPECT_EQ(table.dispatch(json_call("x"), services).json(), 2);
  EXPECT_EQ(table.find("x")->mode, Mode::Task);
}

TEST_F(DispatcherTest, UnknownNamesFail) {
  table.add("begin_save", Mode::Task, [](const Call&, Services&) { return Reply(); });
  // Near misses of begin_save: one character short, one too many, and the same ten characters in
  // the other case. The empty and the 200-character names show that no length is special.
  for (const std::string& name : std::vector<std::string>{"nope", "begin_sav", "begin_savex", "BEGIN_SAVE", "", std::string(200, 'a')}) {
    Reply r = table.dispatch(json_call(name), services);
    ASSERT_TRUE(r.is_error()) << name;
    // The name is put into the text unchanged, so the empty name leaves two spaces in a row.
    EXPECT_EQ(r.error(), "command " + name + " not found");
    EXPECT_EQ(table.find(name), nullptr);
  }
}

TEST_F(DispatcherTest, EveryFailureBecomesAnErrorText) {
  table.add("own", Mode::Inline, [](const Call&, Services&) -> Reply { throw CommandError{"no save file open"}; });
  table.add("std", Mode::Inline, [](const Call&, Services&) -> Reply { throw std::runtime_error("boom"); });
  // A thrown int carries no text, so the reply falls back on the command's name.
  table.add("odd", Mode::Inline, [](const Call&, Services&) -> Reply { throw 42; });
  table.add("err", Mode::Inline, [](const Call&, Services&) { return Reply::error("plain"); });
  EXPECT_EQ(table.dispatch(json_call("own"), services).error(), "no save file open");
  EXPECT_EQ(table.dispatch(json_call("std"), services).error(), "boom");
  EXPECT_EQ(table.dispatch(json_call("odd"), services).error(), "command odd failed");
  EXPECT_EQ(table.dispatch(json_call("err"), services).error(), "plain");
}

TEST_F(DispatcherTest, BinaryAndJsonBodiesReachTheHandler) {
  table.add("echo", Mode::Inline, [](const Call& call, Services&) {
    Bytes out = require_body(call);
    // header returns a pointer that is null when the header is absent. The extra byte makes this
    // visible in the reply: 0, 255, 7 comes back as 0, 255, 7, 1.
    out.push_back(static_cast<std::uint8_t>(header(call, "x-thumb-max") ? 1 : 0));
    return Reply::bytes(std::move(out));
  });
  Reply bytes = table.dispatch(body_call("echo", {0, 255, 7}, {{"x-thumb-max", "320"}}), services);
  ASSERT_TRUE(bytes.is_bytes());
  EXPECT_EQ(bytes.bytes(), (Bytes{0, 255, 7, 1}));
  // The same numbers as a JSON argument do not count as a body. require_body throws, and dispatch
  // makes the error reply from it.
  Reply json = table.dispatch(json_call("echo", {{"data", {0, 255, 7}}}), services);
  ASSERT_TRUE(json.is_error());
  EXPECT_EQ(json.error(), "expected binary body");
}

// Argument helpers: every failure names the argument and the command.
struct ArgCase {
  const char* label;
  Json args;
  // The value read is thrown away, since only the exception matters here.
  std::function<void(const Call&)> read;
  std::string reason;  // after "invalid args `<key>` for command `cmd`: "
  std::string key;
};

// The reason distinguishes a wrong type from a value of the right type outside the range: -1 is an
// integer but no u64, and 18446744073709551615 is the largest u64 and too big for i64. For a list
// with wrong elements the first one is reported, so {1, 2} names 1.
TEST(ArgsTest, FailuresNameTheArgumentAndCommand) {
  const std::vector<ArgCase> cases = {
      {"missing string", Json::object(), [](const Call& c) { arg_string(c, "path"); },
       "command cmd missing required key path", "path"},
      {"number for string", {{"path", 5}}, [](const Call& c) { arg_string(c, "path"); },
       "invalid type: integer `5`, expected a string", "path"},
      {"null for string", {{"path", nullptr}}, [](const Call& c) { arg_string(c, "path"); },
       "invalid type: null, expected a string", "path"},
      {"negative len", {{"len", -1}}, [](const Call& c) { arg_u64(c, "len"); },
       "invalid value: integer `-1`, expected u64", "len"},
      {"fractional len", {{"len", 1.5}}, [](const Call& c) { arg_u64(c, "len"); },
       "invalid type: floating point `1.5`, expected u64", "len"},
      {"text len", {{"len", "10"}}, [](const Call& c) { arg_u64(c, "len"); },
       "invalid type: string \"10\", expected u64", "len"},
      {"huge i64", {{"n", 18446744073709551615ull}}, [](const Call& c) { arg_i64(c, "n"); },
       "invalid value: integer `18446744073709551615`, expected i64", "n"},
      {"list of numbers", {{"paths", {1, 2}}}, [](const Call& c) { arg_string_list(c, "paths"); },
       "invalid type: integer `1`, expected a string", "paths"},
      {"text for list", {{"paths", "a"}}, [](const Call& c) { arg_string_list(c, "paths"); },
       "invalid type: string \"a\", expected a sequence", "paths"},
      {"number for optional", {{"startHint", 3}}, [](const Call& c) { arg_optional_string(c, "startHint"); },
       "invalid type: integer `3`, expected a string or null", "startHint"},
      {"text for flag", {{"abort", "yes"}}, [](const Call& c) { arg_bool_or(c, "abort", false); },
       "invalid type: string \"yes\", expected a boolean", "abort"},
  };
  for (const auto& c : cases) {
    Call call = json_call("cmd", c.args);
    try {
      c.read(call);
      // Reached only when the helper accepted the bad argument; without it such a case would pass
      // silently.
      ADD_FAILURE() << c.label << ": no error";
    } catch (const CommandError& e) {
      EXPECT_EQ(e.text, "invalid args `" + c.key + "` for command `cmd`: " + c.reason) << c.label;
    }
  }
}

TEST(ArgsTest, ReadsWellFormedArguments) {
  Call call = json_call("cmd", {{"path", "/a b"}, {"len", 7}, {"n", -3}, {"paths", {"x", "y"}}, {"hint", nullptr},
                                {"abort", true}});
  EXPECT_EQ(arg_string(call, "path"), "/a b");
  EXPECT_EQ(arg_u64(call, "len"), 7u);
  EXPECT_EQ(arg_i64(call, "n"), -3);
  // The same number can be read as signed or unsigned as long as it fits both.
  EXPECT_EQ(arg_i64(call, "len"), 7);
  EXPECT_EQ(arg_string_list(call, "paths"), (std::vector<std::string>{"x", "y"}));
  // An explicit null and a missing key both give nullopt.
  EXPECT_EQ(arg_optional_string(call, "hint"), std::nullopt);
  EXPECT_EQ(arg_optional_string(call, "absent"), std::nullopt);
  // The fallback is false, so true can only come from the argument.
  EXPECT_TRUE(arg_bool_or(call, "abort", false));
  EXPECT_FALSE(arg_bool_or(call, "absent", false));
  // A binary-body call has no arguments at all.
  Call binary = body_call("cmd", {1});
  // Required arguments throw here just as for a missing key, while the optional flag quietly takes
  // its fallback.
  EXPECT_THROW(arg_string(binary, "path"), CommandError);
  EXPECT_FALSE(arg_bool_or(binary, "abort", false));
  EXPECT_EQ(require_body(binary), Bytes{1});
  EXPECT_EQ(header(binary, "x-filename"), nullptr);
}

}  // namespace
}  // namespace albora

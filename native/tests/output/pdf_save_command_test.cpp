/*
 * Walks PDF exports from the save dialog to the finished file. begin_pdf_save asks for a path and
 * answers with a session id, write_chunk appends to the session named in its header, and end_save
 * puts the file in place or, with abort, drops it. The tests look at the disk between these steps
 * and also run a project save at the same time.
 */
#include <gtest/gtest.h>

#include "documents/file_sessions.hpp"
#include "output/pdf_save_command.hpp"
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

class PdfSaveTest : public ::testing::Test {
 protected:
  // begin_pdf_save only opens the session; the file session commands carry it on and end it, so
  // the table needs both sets.
  PdfSaveTest() {
    register_file_session_commands(table);
    register_pdf_save_command(table);
  }
  Reply call(const std::string& name, Json args = Json::object()) {
    return table.dispatch(json_call(name, std::move(args)), services);
  }
  // The latest session begun.
  Reply write(const std::string& text) {
    return table.dispatch(body_call("write_chunk", bytes_of(text), {{"x-session", std::to_string(session)}}), services);
  }
  Reply begin(const std::string& name) {
    Reply reply = call("begin_pdf_save", {{"defaultName", name}});
    // A cancelled dialog answers null, and session then keeps the id of the export before it.
    if (reply.is_json() && reply.json().is_object()) session = reply.json()["session"].get<std::uint64_t>();
    return reply;
  }
  Reply end(Json args = Json::object()) {
    args["session"] = session;
    return call("end_save", std::move(args));
  }

  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table;
  testing::TempDir dir;
  std::uint64_t session = 0;
};

TEST_F(PdfSaveTest, PagesStreamIntoTheChosenFileWhichAppearsOnlyAtTheEnd) {
  write_text(dir / "Trip.pdf", "older export");
  platform.push(ScriptedAnswer{"save", false, {dir / "Trip.pdf"}});
  ASSERT_TRUE(begin("Trip.pdf").json().contains("session"));
  EXPECT_EQ(platform.dialogs().back().proposed_name, "Trip.pdf");
  ASSERT_EQ(platform.dialogs().back().filters.size(), 1u);
  EXPECT_EQ(platform.dialogs().back().filters[0].extensions, std::vector<std::string>{"pdf"});
  ASSERT_TRUE(write("%PDF-1.3\n").is_json());
  ASSERT_TRUE(write("pages").is_json());
  EXPECT_EQ(read_text(dir / "Trip.pdf"), "older export") << "the old file stays until the end";
  ASSERT_TRUE(end().is_json());
  EXPECT_EQ(read_text(dir / "Trip.pdf"), "%PDF-1.3\npages");
  // The single entry shows that whatever held the pages until the end is gone.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"Trip.pdf"});
}

TEST_F(PdfSaveTest, AnAbortedExportLeavesNoFileAndACancelledDialogNoSession) {
  platform.push(ScriptedAnswer{"save", false, {dir / "a.pdf"}});
  ASSERT_TRUE(begin("a.pdf").json().contains("session"));
  ASSERT_TRUE(write("%PDF-1.3\n").is_json());
  ASSERT_TRUE(end({{"abort", true}}).is_json());
  EXPECT_TRUE(dir.names().empty());

  platform.push(ScriptedAnswer{"save", true, {}});
  EXPECT_TRUE(begin("a.pdf").json().is_null());
  // No new session was opened, so the write still names the one that was aborted, and that id is
  // no longer accepted.
  EXPECT_EQ(write("x").error(), "save session " + std::to_string(session) + " is not open");
}

TEST_F(PdfSaveTest, AProjectSaveUnderWayKeepsItsFileWhenAPdfExportBegins) {
  platform.push(ScriptedAnswer{"save", false, {dir / "Trip.album"}});
  Reply project = call("begin_save", {{"defaultName", "Trip.album"}});
  ASSERT_TRUE(project.is_json()) << project.error();
  // For a JSON number to_string gives its digits, the form the x-session header needs.
  const std::string project_id = to_string(project.json()["session"]);
  const auto write_project = [&](const std::string& text) {
    return table.dispatch(body_call("write_chunk", bytes_of(text), {{"x-session", project_id}}), services);
  };
  ASSERT_TRUE(write_project("QUILLBO2").is_json());
  platform.push(ScriptedAnswer{"save", false, {dir / "Trip.pdf"}});
  ASSERT_TRUE(begin("Trip.pdf").is_json());
  ASSERT_TRUE(write("%PDF").is_json());
  // Sent after the PDF session has opened and taken its own chunk: the id in the header, not the
  // latest begin, decides which file grows.
  ASSERT_TRUE(write_project("+photos").is_json());
  ASSERT_TRUE(end().is_json());
  // The PDF has already ended by now, and ending it must not have closed the project's session.
  ASSERT_TRUE(call("end_save", {{"session", project.json()["session"]}}).is_json());
  EXPECT_EQ(read_text(dir / "Trip.album"), "QUILLBO2+photos");
  EXPECT_EQ(read_text(dir / "Trip.pdf"), "%PDF");
}

}  // namespace
}  // namespace albora

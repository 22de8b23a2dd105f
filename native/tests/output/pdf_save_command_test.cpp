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
  PdfSaveTest() {
    register_file_session_commands(table);
    register_pdf_save_command(table);
  }
  Reply call(const std::string& name, Json args = Json::object()) {
    return table.dispatch(json_call(name, std::move(args)), services);
  }
  Reply write(const std::string& text) { return table.dispatch(body_call("write_chunk", bytes_of(text)), services); }

  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table;
  testing::TempDir dir;
};

TEST_F(PdfSaveTest, PagesStreamIntoTheChosenFileWhichAppearsOnlyAtTheEnd) {
  write_text(dir / "Trip.pdf", "older export");
  platform.push(ScriptedAnswer{"save", false, {dir / "Trip.pdf"}});
  ASSERT_EQ(call("begin_pdf_save", {{"defaultName", "Trip.pdf"}}).json(), Json(true));
  EXPECT_EQ(platform.dialogs().back().proposed_name, "Trip.pdf");
  ASSERT_EQ(platform.dialogs().back().filters.size(), 1u);
  EXPECT_EQ(platform.dialogs().back().filters[0].extensions, std::vector<std::string>{"pdf"});
  ASSERT_TRUE(write("%PDF-1.3\n").is_json());
  ASSERT_TRUE(write("pages").is_json());
  EXPECT_EQ(read_text(dir / "Trip.pdf"), "older export") << "the old file stays until the end";
  ASSERT_TRUE(call("end_save").is_json());
  EXPECT_EQ(read_text(dir / "Trip.pdf"), "%PDF-1.3\npages");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"Trip.pdf"});
}

TEST_F(PdfSaveTest, AnAbortedExportLeavesNoFileAndACancelledDialogNoSession) {
  platform.push(ScriptedAnswer{"save", false, {dir / "a.pdf"}});
  ASSERT_EQ(call("begin_pdf_save", {{"defaultName", "a.pdf"}}).json(), Json(true));
  ASSERT_TRUE(write("%PDF-1.3\n").is_json());
  ASSERT_TRUE(call("end_save", {{"abort", true}}).is_json());
  EXPECT_TRUE(dir.names().empty());

  platform.push(ScriptedAnswer{"save", true, {}});
  EXPECT_EQ(call("begin_pdf_save", {{"defaultName", "a.pdf"}}).json(), Json(false));
  EXPECT_EQ(write("x").error(), "no save file open");
}

}  // namespace
}  // namespace albora

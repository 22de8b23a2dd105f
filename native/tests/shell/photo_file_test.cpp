#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "platform/scripted_platform.hpp"
#include "shell/app_commands.hpp"
#include "shell/file_request.hpp"
#include "shell/photo_file.hpp"
#include "shell/services.hpp"
#include "shell/uri_paths.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

using testing::jpeg_start;
using testing::json_call;
using testing::read_text;
using testing::reply_bytes;
using testing::text_of;
using testing::write_text;

const std::string kNotAPhoto(kNotAPhotoText);
const std::string kNotRegular(kNotRegularFileText);

std::string bmp_start(std::uint32_t header_size) {
  std::string out = "BM" + std::string(12, '\0');
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((header_size >> (8 * i)) & 0xff));
  return out + std::string(40, '\0');
}

// A folder as a project file from elsewhere might point into: photos of every kind beside the
// user's other files, some of them named like photos.
class PhotoFilesTest : public ::testing::Test {
 protected:
  struct Case {
    std::string name;
    std::optional<std::string> refusal;  // none: the file is a photo and is served
  };

  PhotoFilesTest() {
    write_text(dir / "photo.jpg", jpeg_start(" the rest of a photo"));
    write_text(dir / "photo.png", std::string("\x89PNG\r\n\x1A\n", 8) + "IHDR");
    write_text(dir / "old.gif", "GIF87a......");
    write_text(dir / "photo.gif", "GIF89a......");
    write_text(dir / "photo.webp", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16));
    write_text(dir / "intel.tif", std::string("II*\0\x08\0\0\0", 8));
    write_text(dir / "motorola.tiff", std::string("MM\0*\0\0\0\x08", 8));
    write_text(dir / "big.tif", std::string("II+\0\x08\0\0\0", 8));
    write_text(dir / "windows.bmp", bmp_start(40));
    write_text(dir / "os2.bmp", bmp_start(12));
    write_text(dir / "notes.txt", "Shopping: bread, milk\n");
    write_text(dir / "id_rsa.jpg", "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n");
    write_text(dir / "parts.bmp", "BMW parts list for the spring service\n");  // a BMP's two letters, nothing more
    write_text(dir / "odd.bmp", bmp_start(200));
    write_text(dir / "sound.webp", std::string("RIFF\x10\0\0\0WAVEfmt ", 16));
    write_text(dir / "empty.jpg", "");
    write_text(dir / "short.jpg", "\xFF\xD8");
    EXPECT_EQ(::mkfifo((dir / "fifo.jpg").c_str(), 0600), 0);  // nobody writes: blocking would hang
    std::filesystem::create_symlink(dir / "id_rsa.jpg", dir.path() / "key-link.jpg");
    std::filesystem::create_symlink(dir / "photo.jpg", dir.path() / "photo-link.jpg");
    std::filesystem::create_directory(dir.path() / "folder.jpg");
  }

  const std::vector<Case> cases = {
      {"photo.jpg", std::nullopt},
      {"photo.png", std::nullopt},
      {"old.gif", std::nullopt},
      {"photo.gif", std::nullopt},
      {"photo.webp", std::nullopt},
      {"intel.tif", std::nullopt},
      {"motorola.tiff", std::nullopt},
      {"big.tif", std::nullopt},
      {"windows.bmp", std::nullopt},
      {"os2.bmp", std::nullopt},
      {"photo-link.jpg", std::nullopt},  // a link to a photo is followed
      {"notes.txt", kNotAPhoto},
      {"id_rsa.jpg", kNotAPhoto},  // a key renamed .jpg
      {"key-link.jpg", kNotAPhoto},  // a link to a non-photo
      {"parts.bmp", kNotAPhoto},
      {"odd.bmp", kNotAPhoto},
      {"sound.webp", kNotAPhoto},
      {"empty.jpg", kNotAPhoto},
      {"short.jpg", kNotAPhoto},
      {"fifo.jpg", kNotRegular},
      {"folder.jpg", "Is a directory (os error 21)"},
      {"missing.jpg", "No such file or directory (os error 2)"},
  };

  Reply call(const std::string& name, Json args) { return table.dispatch(json_call(name, std::move(args)), services); }

  testing::TempDir dir;
  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table = build_app_command_table();
};

TEST_F(PhotoFilesTest, OnlyPhotosOpen) {
  for (const auto& c : cases) {
    try {
      const OpenedRegularFile file = open_photo_file(dir / c.name);
      EXPECT_FALSE(c.refusal) << c.name << " was opened";
      // The check reads at the start without moving: the whole file is still to be read.
      EXPECT_EQ(::lseek(file.fd.get(), 0, SEEK_CUR), 0) << c.name;
    } catch (const CommandError& e) {
      EXPECT_EQ(std::optional<std::string>(e.text), c.refusal) << c.name;
    }
  }
}

TEST_F(PhotoFilesTest, ReadFileBytesServesPhotosOnly) {
  for (const auto& c : cases) {
    Reply r = call("read_file_bytes", {{"path", dir / c.name}});
    if (c.refusal) {
      ASSERT_TRUE(r.is_error()) << c.name << " was served";
      EXPECT_EQ(r.error(), *c.refusal) << c.name;
    } else {
      ASSERT_FALSE(r.is_error()) << c.name << ": " << r.error();
      EXPECT_EQ(text_of(reply_bytes(r)), read_text(dir / c.name)) << c.name;
    }
  }
}

TEST_F(PhotoFilesTest, TheFileSchemeServesPhotosOnly) {
  for (const auto& c : cases) {
    const FileAnswer answer = answer_file_url(file_url_for_path(dir / c.name));
    if (c.refusal) {
      EXPECT_EQ(answer.status, 404u) << c.name;
      EXPECT_EQ(text_of(answer.body), *c.refusal) << c.name;
    } else {
      EXPECT_EQ(answer.status, 200u) << c.name;
      EXPECT_EQ(text_of(answer.body), read_text(dir / c.name)) << c.name;
    }
  }
}

TEST_F(PhotoFilesTest, FileVersionsTellNothingOfOtherFiles) {
  Json paths = Json::array();
  Json photos = Json::array();
  for (const auto& c : cases) {
    paths.push_back(dir / c.name);
    if (!c.refusal) photos.push_back(dir / c.name);
  }
  Reply r = call("file_versions", {{"paths", paths}});
  ASSERT_TRUE(r.is_json()) << r.error();
  Json listed = Json::array();
  for (const auto& entry : r.json()) listed.push_back(entry.at("path"));
  EXPECT_EQ(listed, photos);
}

TEST_F(PhotoFilesTest, APortableSaveCarriesPhotosOnly) {
  platform.push(ScriptedAnswer{"", false, {dir / "out.album"}});
  Reply begun = call("begin_save", {{"defaultName", "out"}});
  ASSERT_TRUE(begun.is_json()) << begun.error();
  const auto session = begun.json().at("session");
  std::string expected;
  for (const auto& c : cases) {
    struct stat st {};
    const std::uint64_t size = ::stat((dir / c.name).c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    Reply r = call("write_file_chunk", {{"session", session}, {"path", dir / c.name}, {"size", size}});
    if (c.refusal) {
      ASSERT_TRUE(r.is_error()) << c.name << " was copied";
      EXPECT_EQ(r.error(), *c.refusal) << c.name;
    } else {
      ASSERT_TRUE(r.is_json()) << c.name << ": " << r.error();
      EXPECT_EQ(r.json(), true) << c.name;
      expected += read_text(dir / c.name);
    }
  }
  ASSERT_TRUE(call("end_save", {{"session", session}}).is_json());
  EXPECT_EQ(read_text(dir / "out.album"), expected);
}

TEST_F(PhotoFilesTest, AFolderListsItsPhotosOnly) {
  Reply r = call("list_photo_files", {{"folder", dir.path().string()}});
  ASSERT_TRUE(r.is_json()) << r.error();
  std::vector<std::string> listed;
  for (const auto& entry : r.json()) listed.push_back(entry.at("name").get<std::string>());
  EXPECT_EQ(listed, (std::vector<std::string>{"big.tif", "intel.tif", "motorola.tiff", "old.gif", "os2.bmp", "photo-link.jpg",
                                               "photo.gif", "photo.jpg", "photo.png", "photo.webp", "windows.bmp"}));
}

}  // namespace
}  // namespace albora

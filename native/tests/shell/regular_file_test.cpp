/*
 * Checks that reading a file ends with its bytes or an error text, whatever the path leads to. The
 * fixture fills a fresh folder with a small photo, a false one, links, a FIFO and an oversized
 * file. These go through read_regular_file, which refuses by throwing CommandError, and through
 * answer_file_url, which turns a refusal into a 404 answer with the text as its body. The last
 * test passes in readers that throw, to check that no exception leaves answer_file_url.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <stdexcept>

#include "shell/file_request.hpp"
#include "shell/regular_file.hpp"
#include "shell/uri_paths.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

using testing::text_of;
using testing::write_text;

// Files named like photos that are not photos: each must end with a text, at once.
class HostileFilesTest : public ::testing::Test {
 protected:
  HostileFilesTest() {
    // The first three bytes are the JPEG signature. The space ends the last hex escape, which
    // would otherwise take in the letter a.
    write_text(dir / "photo.jpg", "\xff\xd8\xff a small photo");
    write_text(dir / "notes.jpg", "not a photo at all");
    EXPECT_EQ(::symlink("/dev/zero", (dir / "zero.jpg").c_str()), 0);
    // symlink does not check its target, so the link can be made before the FIFO exists.
    EXPECT_EQ(::symlink((dir / "fifo.jpg").c_str(), (dir / "fifo-link.jpg").c_str()), 0);
    // Nobody ever writes to this FIFO: a blocking open or read would wait forever.
    EXPECT_EQ(::mkfifo((dir / "fifo.jpg").c_str(), 0600), 0);
    // Sparse: one byte past the bound costs no disk space.
    const int fd = ::open((dir / "huge.jpg").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // EXPECT, because ASSERT cannot be used in a constructor.
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxReadFileBytes + 1)), 0);
    ::close(fd);
  }
  testing::TempDir dir;
};

const std::string kNotRegular(kNotRegularFileText);
const std::string kTooLarge(kFileTooLargeText);

TEST_F(HostileFilesTest, OnlyRegularFilesWithinTheBoundAreRead) {
  // A directory is refused with the system's error text, not with the one for other non-regular
  // files.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"/dev/zero", kNotRegular},
      {dir / "zero.jpg", kNotRegular},       // a link is followed, then judged
      {dir / "fifo.jpg", kNotRegular},       // returns at once instead of blocking
      {dir / "fifo-link.jpg", kNotRegular},
      {dir / "huge.jpg", kTooLarge},
      {dir.path().string(), "Is a directory (os error 21)"},
      {dir / "missing.jpg", "No such file or directory (os error 2)"},
  };
  for (const auto& [path, text] : refused) {
    try {
      // Returning from this call is the failure; ADD_FAILURE does not stop the test, so the
      // remaining paths are still tried.
      read_regular_file(path);
      ADD_FAILURE() << path << " was read";
    } catch (const CommandError& e) {
      EXPECT_EQ(e.text, text) << path;
    }
  }
  EXPECT_EQ(text_of(read_regular_file(dir / "photo.jpg")), "\xff\xd8\xff a small photo");
}

TEST_F(HostileFilesTest, TheBoundIsInclusive) {
  write_text(dir / "ten.jpg", "0123456789");
  // Ten bytes pass a bound of 10 and are refused by a bound of 9.
  EXPECT_EQ(text_of(read_regular_file(dir / "ten.jpg", 10)), "0123456789");
  try {
    read_regular_file(dir / "ten.jpg", 9);
    ADD_FAILURE() << "a file over the bound was read";
  } catch (const CommandError& e) {
    EXPECT_EQ(e.text, kTooLarge);
  }
}

TEST_F(HostileFilesTest, TheFileSchemeAnswersEveryFailureWithItsText) {
  struct Case {
    std::string url;
    unsigned status;
    std::string body;
  };
  // notes.jpg is a regular file, refused for its contents despite its name. In the last two URLs,
  // %zz is no valid percent escape and the host is not localhost.
  const std::vector<Case> cases = {
      {file_url_for_path(dir / "photo.jpg"), 200, "\xff\xd8\xff a small photo"},
      {file_url_for_path(dir / "notes.jpg"), 404, "The file is not a photo"},
      {file_url_for_path("/dev/zero"), 404, kNotRegular},
      {file_url_for_path(dir / "zero.jpg"), 404, kNotRegular},
      {file_url_for_path(dir / "fifo.jpg"), 404, kNotRegular},
      {file_url_for_path(dir / "huge.jpg"), 404, kTooLarge},
      {"albora-file://localhost/bad%zz.jpg", 404, "not found"},
      {"albora-file://elsewhere/%2Ftmp%2Fa.jpg", 404, "not found"},
  };
  for (const auto& c : cases) {
    const FileAnswer answer = answer_file_url(c.url);
    EXPECT_EQ(answer.status, c.status) << c.url;
    EXPECT_EQ(text_of(answer.body), c.body) << c.url;
  }
  EXPECT_EQ(answer_file_url(file_url_for_path(dir / "photo.jpg")).content_type, "image/jpeg");
  EXPECT_EQ(answer_file_url(file_url_for_path("/dev/zero")).content_type, "text/plain; charset=utf-8");
}

TEST(FileSchemeTest, AReaderThatThrowsGivesAnErrorTextNotTheEndOfTheProcess) {
  // The file need not exist, since the readers below replace the real one.
  const std::string url = file_url_for_path("/tmp/photo.jpg");
  // The return type is spelled out because a body that only throws would deduce void. The thrown
  // int carries no message, so a fixed text is expected for it.
  const std::vector<std::pair<FileReader, std::string>> cases = {
      {[](const std::string&) -> Bytes { throw std::bad_alloc(); }, "std::bad_alloc"},
      {[](const std::string&) -> Bytes { throw std::runtime_error("disk on fire"); }, "disk on fire"},
      {[](const std::string&) -> Bytes { throw CommandError{"Input/output error (os error 5)"}; },
       "Input/output error (os error 5)"},
      {[](const std::string&) -> Bytes { throw 7; }, "the file could not be read"},
  };
  for (const auto& [reader, text] : cases) {
    const FileAnswer answer = answer_file_url(url, reader);
    EXPECT_EQ(answer.status, 404u);
    EXPECT_EQ(text_of(answer.body), text);
  }
}

}  // namespace
}  // namespace albora

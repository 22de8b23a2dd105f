// The photo editor look-up and launch against a stand-in desktop: application entries in a
// temporary XDG data folder, a default viewer in mimeapps.list, and an "editor" program that
// rewrites the file it is given and records its arguments.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/gio_photo_editor.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

namespace fs = std::filesystem;

// Builds a small desktop in a temporary folder: entries and associations under data, settings
// under config, and system standing in for the system-wide data. Tests add entries first and then
// look up or launch inside in_desktop(), because GIO must find the files in place when it first
// reads the desktop.
class StandInDesktop : public ::testing::Test {
 protected:
  StandInDesktop() {
    fs::create_directories(root.path() / "data/applications");
    fs::create_directories(root.path() / "config");
    fs::create_directories(root.path() / "system");
    // The content-type database only: no system applications take part.
    fs::create_directory_symlink("/usr/share/mime", root.path() / "system/mime");
    const std::string editor = root / "editor.sh";
    // The script changes the photo first and records its arguments last. The record is written
    // under another name and then moved, so once args.txt exists it is complete and the photo has
    // already been rewritten.
    testing::write_text(editor,
                        "#!/bin/sh\n"
                        "printf 'edited by the stand-in' > \"$1\"\n"
                        "printf '%s\\n' \"$@\" > " + (root / "args.tmp") + "\n"
                        "mv " + (root / "args.tmp") + " " + (root / "args.txt") + "\n");
    ::chmod(editor.c_str(), 0755);
    testing::write_text(root / "photo.jpg", "original bytes");
  }

  // Writes an entry at a path relative to the root, so a test can also place one outside the usual
  // applications folder. Every entry runs the same script, and %f passes it a single file; the
  // entries differ in id, name and categories only.
  void add_entry(const std::string& relative, const std::string& name, const std::string& categories) {
    fs::create_directories((root.path() / relative).parent_path());
    testing::write_text(root / relative,
                        "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + (root / "editor.sh") +
                            " %f\nMimeType=image/jpeg;image/png;\nCategories=" + categories + "\n");
  }

  // The desktop's associations of JPEG files: the viewer opens them by default, the editor
  // (when installed) is offered too.
  void associate(bool with_editor) {
    const std::string offered = with_editor ? "standin-viewer.desktop;standin-editor.desktop;" : "standin-viewer.desktop;";
    testing::write_text(root / "data/applications/mimeapps.list",
                        "[Default Applications]\nimage/jpeg=standin-viewer.desktop\n[Added Associations]\nimage/jpeg=" + offered + "\n");
  }

  void add_viewer_as_default() {
    add_entry("data/applications/standin-viewer.desktop", "Stand-in Viewer", "Graphics;Viewer;");
    associate(false);
  }

  // The associations written here still name the viewer as default, even in a test that never adds
  // the viewer's entry.
  void add_editor() {
    add_entry("data/applications/standin-editor.desktop", "Stand-in Editor", "Graphics;RasterGraphics;");
    associate(true);
  }

  // Runs `work` in a child process that sees only the stand-in desktop (GIO reads the
  // desktop once per process) and answers what `work` returned.
  std::string in_desktop(const std::function<std::string()>& work) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    // The environment is set before the work runs, since GIO keeps what it reads first. The child
    // leaves through _exit, so it neither unwinds into the test runner nor destroys its copy of
    // the fixture, including the temporary folder the parent still uses.
    if (pid == 0) {
      ::close(pipe_fds[0]);
      ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
      ::setenv("XDG_DATA_DIRS", (root / "system").c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
      ::setenv("XDG_CONFIG_DIRS", (root / "config").c_str(), 1);
      const std::string answer = work();
      const ssize_t written = ::write(pipe_fds[1], answer.data(), answer.size());
      ::_exit(written == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    ::close(pipe_fds[1]);
    // The parent has closed its own write end; otherwise read would never report the end of the
    // data and the loop below would hang.
    std::string answer;
    char buffer[512];
    // The pipe is drained before waiting for the child, because a child blocked on a full pipe
    // would never exit.
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Catches a child that crashed or could not write its whole answer, which would otherwise look
    // like a short or empty result.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return answer;
  }

  // Answers "(none)" for no editor, so that it cannot be confused with an empty answer from a
  // failed child.
  std::string found_name() {
    return in_desktop([&] {
      const auto editor = gio_find_photo_editor(root / "photo.jpg");
      return editor ? editor->name : std::string("(none)");
    });
  }

  // Waits for the stand-in editor's record of its arguments.
  std::string recorded_arguments() {
    // The editor runs as a separate process and may still be working after the child that launched
    // it has ended, so its record is polled for, up to 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(root.path() / "args.txt") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return testing::read_text(root / "args.txt");
  }

  testing::TempDir root;
};

TEST_F(StandInDesktop, PrefersAnEditorOverTheDefaultViewer) {
  add_viewer_as_default();
  add_editor();
  EXPECT_EQ(found_name(), "Stand-in Editor");
}

TEST_F(StandInDesktop, FindsAFlatpakInstallTheSessionDoesNotList) {
  add_viewer_as_default();
  add_editor();
  add_entry("data/flatpak/exports/share/applications/org.gimp.GIMP.desktop", "GNU Image Manipulation Program", "Graphics;");
  EXPECT_EQ(found_name(), "GNU Image Manipulation Program");
}

// The viewer is in the Graphics category and opens JPEG files by default, yet neither makes it an
// editor.
TEST_F(StandInDesktop, OnlyViewersMeansNoEditor) {
  add_viewer_as_default();
  EXPECT_EQ(found_name(), "(none)");
}

TEST_F(StandInDesktop, LaunchesTheEditorWithThePathAndNoShell) {
  add_viewer_as_default();
  add_editor();
  // A name a shell would split and expand.
  const std::string photo = root / "beach $HOME; (1).jpg";
  testing::write_text(photo, "original bytes");
  const std::string outcome = in_desktop([&] {
    const auto editor = gio_find_photo_editor(photo);
    if (!editor) return std::string("no editor");
    const auto error = gio_open_in_editor(*editor, photo);
    return error ? *error : std::string("started");
  });
  // Asserted so that a failed launch ends the test here and does not wait for a record that will
  // not come.
  ASSERT_EQ(outcome, "started");
  // The script writes one argument per line, so a single line holding the whole path proves that
  // it was neither split nor expanded.
  EXPECT_EQ(recorded_arguments(), photo + "\n");
  EXPECT_EQ(testing::read_text(photo), "edited by the stand-in");
}

// Look-up and launch share one child, so the launch happens in a process that has already seen the
// entry. It must notice that the entry is gone and answer with the no-editor text.
TEST_F(StandInDesktop, AnEditorRemovedBeforeItStartsIsReported) {
  add_editor();
  const std::string outcome = in_desktop([&] {
    const auto editor = gio_find_photo_editor(root / "photo.jpg");
    if (!editor) return std::string("no editor");
    fs::remove(root.path() / "data/applications/standin-editor.desktop");
    const auto error = gio_open_in_editor(*editor, root / "photo.jpg");
    return error ? *error : std::string("started");
  });
  EXPECT_EQ(outcome, "No photo editor was found on this computer");
}

}  // namespace
}  // namespace albora

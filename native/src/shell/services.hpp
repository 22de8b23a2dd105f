// What every command may use: the three shared states of the native half, the platform, and
// when the user last pressed a button or key in the window.
// The states start empty and live as long as the process.
#pragma once

#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/platform.hpp"
#include "shell/session_table.hpp"
#include "shell/shared_slot.hpp"
#include "shell/unique_fd.hpp"
#include "shell/user_input.hpp"

namespace albora {

namespace output {
class CoverTextPainter;
class PrintRun;
}  // namespace output

// A project file being saved. The bytes go to a temporary file beside the target, which
// replaces the target only when the session ends well, so a failed save never costs the
// previous version of the file.
//
// The session owns its descriptor and its temporary file until its last owner lets go: a
// write still under way keeps writing into this session's own file even after the session
// ended or was dropped, and only then is the descriptor closed (its number cannot be reused by
// another file while anyone may still write to it).
struct SavingFile {
  SavingFile(UniqueFd file, std::string target, std::string temp)
      : fd(std::move(file)), target_path(std::move(target)), temp_path(std::move(temp)) {}
  SavingFile(const SavingFile&) = delete;
  SavingFile& operator=(const SavingFile&) = delete;
  // A temporary file still named here was never published: it goes. The descriptor closes after.
  ~SavingFile() {
    if (!temp_path.empty()) ::unlink(temp_path.c_str());
  }

  UniqueFd fd;
  std::string target_path;
  // Empty once the file has been moved over the target (or removed by a failed move).
  std::string temp_path;
  // Set by the first failed write: such a session is discarded at its end.
  std::atomic<bool> failed{false};
};

// A project file being read, positioned after the bytes handed out so far. Originals it
// carries may be copied out into the private folder of carried originals; the names of those
// copies stay here while the session is open, so no clean-up of that folder takes them.
struct ReadingFile {
  UniqueFd fd;

  void add_extracted(const std::string& name) {
    std::lock_guard lock(mutex);
    extracted.insert(name);
  }
  void forget_extracted(const std::string& name) {
    std::lock_guard lock(mutex);
    extracted.erase(name);
  }
  std::set<std::string> extracted_names() const {
    std::lock_guard lock(mutex);
    return extracted;
  }

 private:
  mutable std::mutex mutex;
  std::set<std::string> extracted;
};

// The folder chosen for the current image export.
struct ExportFolder {
  std::string path;
};

// A project file handed over from outside, waiting for the page to open it; or, when it cannot
// be opened at all, the message the page shows instead.
struct PendingProject {
  std::string path;
  std::string refusal;
};

using SaveFiles = SessionTable<SavingFile>;
using ReadFiles = SessionTable<ReadingFile>;
using ExportDir = SharedSlot<ExportFolder>;

struct Services {
  explicit Services(Platform& p) : platform(p) {}
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  Platform& platform;
  SaveFiles save_files;
  ReadFiles read_files;
  // Where originals carried by opened project files are kept; empty: the per-user data folder.
  std::string carried_originals_folder;
  ExportDir export_dir;
  // The print run under way (its stand-ins and PDF page stream), or none.
  SharedSlot<output::PrintRun> print_run;
  // Makes the painter of a cover's title block for one spread; empty when none is installed.
  std::function<std::shared_ptr<output::CoverTextPainter>()> cover_text_painter;
  SharedSlot<PendingProject> pending_open;
  UserInput user_input;
};

}  // namespace albora

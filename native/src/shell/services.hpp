// What every command may use: the three shared states of the native half and the platform.
// The states start empty and live as long as the process.
#pragma once

#include <atomic>
#include <string>

#include "platform/platform.hpp"
#include "shell/shared_slot.hpp"
#include "shell/unique_fd.hpp"

namespace albora {

// A project file being saved. The bytes go to a temporary file beside the target, which
// replaces the target only when the session ends well, so a failed save never costs the
// previous version of the file.
struct SavingFile {
  UniqueFd fd;
  std::string target_path;
  std::string temp_path;
  // Set by the first failed write: such a session is discarded at its end.
  std::atomic<bool> failed{false};
};

// A project file being read, positioned after the bytes handed out so far.
struct ReadingFile {
  UniqueFd fd;
};

// The folder chosen for the current image export.
struct ExportFolder {
  std::string path;
};

using SaveFile = SharedSlot<SavingFile>;
using ReadFile = SharedSlot<ReadingFile>;
using ExportDir = SharedSlot<ExportFolder>;

struct Services {
  explicit Services(Platform& p) : platform(p) {}
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  Platform& platform;
  SaveFile save_file;
  ReadFile read_file;
  ExportDir export_dir;
};

}  // namespace albora

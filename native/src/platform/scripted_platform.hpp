// A platform whose dialogs answer from a list instead of asking anybody: for tests, and for
// the application started with `--automation --script-dialogs FILE`.
//
// Each dialog takes the next answer. An answer is a JSON object:
//   {"dialog": "save"|"open"|"pick"|"folder", "path": "/x"}   a chosen file or folder
//   {"dialog": "pick", "paths": ["/a", "/b"]}                   several files
//   {"dialog": "save", "cancel": true}                          the user cancelled
//   {"dialog": "replace"}                                       replace the existing file
//   {"dialog": "replace", "cancel": true}                       keep it
//   {"dialog": "colour", "colour": "#3a7bd5"}                   a colour picked from the screen
// "dialog" may be left out; when given it must match the dialog asked for. With no answer
// left, every dialog is cancelled.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/platform.hpp"

namespace albora {

struct ScriptedAnswer {
  std::string dialog;  // empty: any dialog
  bool cancel = false;
  // Left out of most answers: empty by default, so a short initializer is complete.
  std::vector<std::string> paths{};
  std::string colour{};  // "#rrggbb"
};

// What a dialog was asked, for tests that check filters and proposed names.
struct DialogRecord {
  std::string dialog;
  std::vector<FileFilter> filters;
  std::string proposed_name;             // save: the name proposed; replace: the file's path
  std::optional<std::string> start_hint;  // folder: the hint; save: the folder to open in
};

class ScriptedPlatform : public Platform {
 public:
  ScriptedPlatform() = default;
  explicit ScriptedPlatform(std::vector<ScriptedAnswer> answers);
  // Reads the answers from a file again before every dialog, so a test driving the running
  // application can append answers; answers already used stay used. Throws on a bad file.
  static std::vector<ScriptedAnswer> parse_answers(const nlohmann::json& list);
  void follow_file(std::string path);

  void push(ScriptedAnswer answer);

  std::optional<std::string> save_dialog(const SaveDialogRequest& request) override;
  std::optional<std::string> open_dialog(const OpenDialogRequest& request) override;
  bool confirm_replace(const std::string& path) override;
  std::vector<std::string> pick_files(const PickFilesRequest& request) override;
  std::optional<std::string> choose_folder(const FolderDialogRequest& request) override;
  PlatformError open_url(const std::string& url) override;
  PlatformError reveal(const std::string& path) override;
  std::optional<PhotoEditor> find_photo_editor(const std::string& path) override;
  PlatformError open_in_editor(const PhotoEditor& editor, const std::string& path) override;
  // The machine's own fonts (fontconfig) unless a test set a list.
  std::vector<std::string> font_families() override;
  void set_font_families(std::vector<std::string> families);
  // The scripted desktop has its own sampler: each sample takes the next answer.
  ColourSampler colour_sampler() override { return ColourSampler::System; }
  ColourSample sample_screen_colour() override;

  // The editor the scripted desktop has installed (none at first), and what starting it
  // answers: none for success, else the error text.
  void set_photo_editor(std::optional<PhotoEditor> editor, PlatformError launch_error = std::nullopt);
  // The paths opened in the editor, in order.
  std::vector<std::string> edited_paths() const;

  std::vector<DialogRecord> dialogs() const;
  std::vector<std::string> opened_urls() const;
  std::vector<std::string> revealed_paths() const;

 private:
  // The answer for a dialog of this kind (throws CommandError on a mismatch).
  ScriptedAnswer next(DialogRecord record);
  std::optional<std::string> single_path(DialogRecord record);

  mutable std::mutex mutex_;
  std::vector<ScriptedAnswer> answers_;
  std::size_t used_ = 0;
  std::string file_;
  std::vector<DialogRecord> dialogs_;
  std::vector<std::string> opened_urls_;
  std::vector<std::string> revealed_;
  std::optional<PhotoEditor> editor_;
  PlatformError launch_error_;
  std::vector<std::string> edited_;
  std::optional<std::vector<std::string>> font_families_;
};

}  // namespace albora

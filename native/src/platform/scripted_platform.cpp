/*
 * Stands in for the desktop by answering dialogs from a list and recording what was asked. Dialogs
 * and colour samples all go through next(), which logs the request and hands out the answer at
 * used_; the callers then turn that answer into a path, a list, a yes or no, or a colour. Opening
 * addresses, revealing files and starting the editor use no answers and only record their argument
 * or return a preset error. One mutex guards the shared state, as calls may come from several
 * threads.
 */
#include "platform/scripted_platform.hpp"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "platform/fontconfig_families.hpp"
#include "shell/command.hpp"

namespace albora {

ScriptedPlatform::ScriptedPlatform(std::vector<ScriptedAnswer> answers) : answers_(std::move(answers)) {}

// Throws std::runtime_error for a wrong shape, while a value of the wrong type throws the JSON
// library's own exception; next() turns both into CommandError. When an item has both "path" and
// "paths", the single path comes first in the result.
std::vector<ScriptedAnswer> ScriptedPlatform::parse_answers(const nlohmann::json& list) {
  if (!list.is_array()) throw std::runtime_error("dialog script: expected a JSON list of answers");
  std::vector<ScriptedAnswer> out;
  for (const auto& item : list) {
    if (!item.is_object()) throw std::runtime_error("dialog script: every answer must be an object");
    ScriptedAnswer answer;
    answer.dialog = item.value("dialog", "");
    answer.cancel = item.value("cancel", false);
    if (item.contains("path")) answer.paths.push_back(item.at("path").get<std::string>());
    if (item.contains("colour")) answer.colour = item.at("colour").get<std::string>();
    if (item.contains("paths")) {
      for (const auto& p : item.at("paths")) answer.paths.push_back(p.get<std::string>());
    }
    out.push_back(std::move(answer));
  }
  return out;
}

void ScriptedPlatform::follow_file(std::string path) {
  std::lock_guard lock(mutex_);
  file_ = std::move(path);
}

void ScriptedPlatform::push(ScriptedAnswer answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(answer));
}

ScriptedAnswer ScriptedPlatform::next(DialogRecord record) {
  std::lock_guard lock(mutex_);
  // With a file set, its contents replace the whole list, including answers added by push(). used_
  // is kept, so the file must only grow at its end: after two dialogs, the third entry is taken
  // next. A read or parse failure throws before the dialog is recorded or an answer used.
  if (!file_.empty()) {
    std::ifstream in(file_);
    if (!in) throw CommandError{"dialog script " + file_ + " cannot be read"};
    try {
      answers_ = parse_answers(nlohmann::json::parse(in));
    } catch (const std::exception& e) {
      throw CommandError{std::string("dialog script ") + file_ + ": " + e.what()};
    }
  }
  // Copied first because the record is moved into dialogs_ on the next line, and the kind is still
  // needed below.
  const std::string kind = record.dialog;
  dialogs_.push_back(std::move(record));
  if (used_ >= answers_.size()) return ScriptedAnswer{kind, true, {}};
  // The answer counts as used before its kind is checked, so a mismatch consumes it and the dialog
  // stays recorded.
  ScriptedAnswer answer = answers_[used_++];
  if (!answer.dialog.empty() && answer.dialog != kind) {
    throw CommandError{"scripted answer for a " + answer.dialog + " dialog, but a " + kind + " dialog was shown"};
  }
  return answer;
}

std::optional<std::string> ScriptedPlatform::single_path(DialogRecord record) {
  ScriptedAnswer answer = next(std::move(record));
  // An answer that names no path counts as cancelled; of several paths only the first is used.
  if (answer.cancel || answer.paths.empty()) return std::nullopt;
  return answer.paths.front();
}

std::optional<std::string> ScriptedPlatform::save_dialog(const SaveDialogRequest& request) {
  return single_path({"save", {request.filter}, request.proposed_name, request.folder});
}

bool ScriptedPlatform::confirm_replace(const std::string& path) {
  // Any answer that is not a cancel means replace. Once the answers run out next() reports a
  // cancel, so the existing file is kept.
  return !next({"replace", {}, path, std::nullopt}).cancel;
}

std::optional<std::string> ScriptedPlatform::open_dialog(const OpenDialogRequest& request) {
  return single_path({"open", {request.filter}, "", std::nullopt});
}

std::vector<std::string> ScriptedPlatform::pick_files(const PickFilesRequest& request) {
  ScriptedAnswer answer = next({"pick", request.filters, "", std::nullopt});
  if (answer.cancel) return {};
  return answer.paths;
}

std::optional<std::string> ScriptedPlatform::choose_folder(const FolderDialogRequest& request) {
  return single_path({"folder", {}, "", request.start_hint});
}

PlatformError ScriptedPlatform::open_url(const std::string& url) {
  std::lock_guard lock(mutex_);
  opened_urls_.push_back(url);
  // Visible in the application's log when it runs under a test.
  std::fprintf(stderr, "albora: scripted open_url %s\n", url.c_str());
  return std::nullopt;
}

PlatformError ScriptedPlatform::reveal(const std::string& path) {
  std::lock_guard lock(mutex_);
  revealed_.push_back(path);
  return std::nullopt;
}

std::optional<PhotoEditor> ScriptedPlatform::find_photo_editor(const std::string&) {
  std::lock_guard lock(mutex_);
  return editor_;
}

PlatformError ScriptedPlatform::open_in_editor(const PhotoEditor&, const std::string& path) {
  std::lock_guard lock(mutex_);
  // A preset launch error is returned before recording, so edited_ lists only successful starts.
  if (launch_error_) return launch_error_;
  edited_.push_back(path);
  return std::nullopt;
}

void ScriptedPlatform::set_photo_editor(std::optional<PhotoEditor> editor, PlatformError launch_error) {
  std::lock_guard lock(mutex_);
  editor_ = std::move(editor);
  launch_error_ = std::move(launch_error);
}

std::vector<std::string> ScriptedPlatform::edited_paths() const {
  std::lock_guard lock(mutex_);
  return edited_;
}

std::vector<DialogRecord> ScriptedPlatform::dialogs() const {
  std::lock_guard lock(mutex_);
  return dialogs_;
}

std::vector<std::string> ScriptedPlatform::opened_urls() const {
  std::lock_guard lock(mutex_);
  return opened_urls_;
}

std::vector<std::string> ScriptedPlatform::revealed_paths() const {
  std::lock_guard lock(mutex_);
  return revealed_;
}

std::vector<std::string> ScriptedPlatform::font_families() {
  {
    // The lock ends with this block, so the slower fontconfig lookup does not hold up other calls.
    // An empty list that was set still counts as set and is returned as it is.
    std::lock_guard lock(mutex_);
    if (font_families_) return *font_families_;
  }
  return installed_font_families();
}

void ScriptedPlatform::set_font_families(std::vector<std::string> families) {
  std::lock_guard lock(mutex_);
  font_families_ = std::move(families);
}

ColourSample ScriptedPlatform::sample_screen_colour() {
  ScriptedAnswer answer = next({"colour", {}, "", std::nullopt});
  unsigned r = 0, g = 0, b = 0;
  // All three hex pairs must be read; a missing or malformed colour is reported as a cancel.
  // "#3a7bd5" reads as 58, 123, 213 and becomes about 0.227, 0.482, 0.835.
  if (answer.cancel || std::sscanf(answer.colour.c_str(), "#%2x%2x%2x", &r, &g, &b) != 3)
    return {std::nullopt, kColourSamplingCancelledText};
  return {ScreenColour{r / 255.0, g / 255.0, b / 255.0}, {}};
}

}  // namespace albora

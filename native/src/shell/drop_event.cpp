#include "shell/drop_event.hpp"

#include "shell/command.hpp"
#include "shell/utf8.hpp"

namespace albora {

std::string drop_event_script(const std::vector<std::string>& paths, double x, double y) {
  // Paths that are not text cannot be named to the page; the rest of the drop still counts.
  Json text_paths = Json::array();
  for (const auto& path : paths) {
    if (is_valid_utf8(path)) text_paths.push_back(path);
  }
  Json detail = {{"type", "drop"}, {"paths", text_paths}, {"position", {{"x", x}, {"y", y}}}};
  // JSON is a JavaScript expression: the paths reach the page as data, never as code.
  return "window.dispatchEvent(new CustomEvent('albora:drag-drop', {detail: " + detail.dump() + "}));";
}

void DropTracker::follow(DragId drag) {
  // Everything known belongs to one drag: another one starts from nothing.
  if (drag_ == drag) return;
  forget();
  drag_ = drag;
}

void DropTracker::forget() {
  drag_.reset();
  paths_.clear();
  leaving_.reset();
  drop_waiting_ = false;
  reported_ = false;
}

DropReport DropTracker::report(double x, double y) {
  drop_waiting_ = false;
  reported_ = true;
  return DropReport{paths_, x, y};
}

std::optional<DropReport> DropTracker::data_received(DragId drag, std::vector<std::string> paths) {
  follow(drag);
  if (paths.empty() || reported_) return std::nullopt;
  paths_ = std::move(paths);
  if (drop_waiting_) return report(drop_x_, drop_y_);
  return std::nullopt;
}

std::optional<DropReport> DropTracker::dropped(DragId drag, double x, double y) {
  follow(drag);
  if (leaving_ == drag) leaving_.reset();  // that leave came with the drop
  if (reported_) return std::nullopt;
  if (!paths_.empty()) return report(x, y);
  drop_waiting_ = true;
  drop_x_ = x;
  drop_y_ = y;
  return std::nullopt;
}

void DropTracker::left(DragId drag) {
  if (drag_ == drag) leaving_ = drag;
}

void DropTracker::leave_settled() {
  if (leaving_ && leaving_ == drag_) forget();
  leaving_.reset();
}

void DropTracker::ended(DragId drag) {
  if (drag_ == drag) forget();
}

}  // namespace albora

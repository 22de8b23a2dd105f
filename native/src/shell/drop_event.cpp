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

}  // namespace albora

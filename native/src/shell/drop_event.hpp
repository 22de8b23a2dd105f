// Files dropped on the window from the desktop, reported to the page as a window event
// "albora:drag-drop" with {type: "drop", paths, position} (position in physical pixels).
#pragma once

#include <string>
#include <vector>

namespace albora {

std::string drop_event_script(const std::vector<std::string>& paths, double x, double y);

}  // namespace albora

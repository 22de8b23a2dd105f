// Files dropped on the window from the desktop, reported to the page as a window event
// "albora:drag-drop" with {type: "drop", paths, position} (position in physical pixels).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace albora {

std::string drop_event_script(const std::vector<std::string>& paths, double x, double y);

// A drag over the window, by a number that is never given twice (the toolkit's drag objects
// are pointers, and a later drag may get an earlier one's address).
using DragId = std::uint64_t;

struct DropReport {
  std::vector<std::string> paths;
  double x = 0;
  double y = 0;
};

// When a drop is reported, decided from what the window learns of a drag: its file addresses
// (asked for while the pointer moves and again at the drop), the drop and the leaving. A drop
// is reported once, with the addresses of the same drag, and only for a drag that was dropped.
class DropTracker {
 public:
  // The addresses of `drag` arrived; reports its drop if that came first.
  std::optional<DropReport> data_received(DragId drag, std::vector<std::string> paths);
  // `drag` was dropped at (x, y); reports at once when its addresses are known.
  std::optional<DropReport> dropped(DragId drag, double x, double y);
  // The pointer left the window. The toolkit says so just before a drop too, so the drag is
  // forgotten only by leave_settled(), called once the events at hand have been handled.
  void left(DragId drag);
  void leave_settled();
  // The drag is over.
  void ended(DragId drag);

 private:
  void follow(DragId drag);
  void forget();
  DropReport report(double x, double y);

  std::optional<DragId> drag_;
  std::vector<std::string> paths_;
  std::optional<DragId> leaving_;
  bool drop_waiting_ = false;
  double drop_x_ = 0;
  double drop_y_ = 0;
  bool reported_ = false;
};

}  // namespace albora

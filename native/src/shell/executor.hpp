// Where command work runs. The application uses a worker pool plus the GLib main loop;
// tests use a queue they drain by hand, so the inline/task rules are checked without GTK.
#pragma once

#include <functional>

namespace albora {

class Executor {
 public:
  virtual ~Executor() = default;
  // Runs `work` on a worker thread, in parallel with the event thread.
  virtual void run_task(std::function<void()> work) = 0;
  // Runs `work` on the event thread (the thread that delivers calls and owns the window).
  virtual void run_on_main(std::function<void()> work) = 0;
};

}  // namespace albora

// The desktop portal's colour picker (org.freedesktop.portal.Screenshot.PickColor): the
// desktop shows its own sampler, and the answer comes back as a Response signal on a request
// object. Works on any bus connection, on the calling thread, without the event loop.
#pragma once

#include <mutex>
#include <string>

#include <gio/gio.h>

#include "platform/platform.hpp"

namespace albora {

struct PortalWaits {
  int call_ms = 10'000;        // for the portal to take the request
  int answer_ms = 600'000;     // for the user to pick: long, but a hung portal must not hold forever
};

// Whether the portal on this bus offers PickColor (its Screenshot interface at version 2 or more).
bool portal_offers_pick_color(GDBusConnection* bus, int timeout_ms = 2'000);

// Lets another thread end the pick in progress: the portal's request is closed (so the
// desktop's sampler goes away) and the waiting pick returns as cancelled. A cancel with no
// pick in progress does nothing.
class PortalPickCancel {
 public:
  void cancel();

 private:
  friend class PortalPickInProgress;
  std::mutex mutex_;
  GDBusConnection* bus_ = nullptr;
  GMainContext* context_ = nullptr;  // the pick's own loop, woken on cancel
  std::string handle_;               // the request object, once the portal named it
  bool active_ = false;
  bool cancelled_ = false;
};

// Asks the portal for a colour; `parent_window` is "x11:<xid in hex>" or empty.
ColourSample portal_pick_color(GDBusConnection* bus, const std::string& parent_window, PortalWaits waits = {},
                               PortalPickCancel* cancel = nullptr);

}  // namespace albora

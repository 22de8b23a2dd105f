// The desktop portal's colour picker (org.freedesktop.portal.Screenshot.PickColor): the
// desktop shows its own sampler, and the answer comes back as a Response signal on a request
// object. Works on any bus connection, on the calling thread, without the event loop.
#pragma once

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

// Asks the portal for a colour; `parent_window` is "x11:<xid in hex>" or empty.
ColourSample portal_pick_color(GDBusConnection* bus, const std::string& parent_window, PortalWaits waits = {});

}  // namespace albora

// The application's end of the bridge module's channel: calls arrive as user messages from
// the web process of a view, run like every other call, and go back as reply messages.
#pragma once

#include <webkit2/webkit2.h>

namespace albora {

struct Application;

// Answers the bridge module's calls from `view` (only while it shows the app's page).
void connect_extension_channel(Application& app, WebKitWebView* view);

}  // namespace albora

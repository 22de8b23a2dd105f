// Sees the paths of files dropped from the desktop onto the web view and reports them to the
// page, which decides where they go (the web view delivers the same drop as file objects, but
// without their paths).
#pragma once

#include <webkit2/webkit2.h>

namespace albora {

void install_drop_capture(WebKitWebView* view);

}  // namespace albora

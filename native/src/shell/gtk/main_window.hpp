// The window "main" (title "Albora", 1400 x 900) holding the web view on the entry page.
// The view never shows its own context menu, never leaves the app's origin (web, mail and
// phone addresses open in the default program instead), and closes its window when asked.
#pragma once

#include <webkit2/webkit2.h>

namespace albora {

struct Application;

// Opens a window with a web view on the entry page. The main window's closing ends the
// application. Returns the view.
WebKitWebView* open_app_window(Application& app, bool main);

}  // namespace albora

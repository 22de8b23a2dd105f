// The web context: Albora's own persistent storage folders (IndexedDB and localStorage
// survive restarts and belong to Albora alone), the two schemes, and, under test only,
// WebDriver automation.
#pragma once

#include <webkit2/webkit2.h>

namespace albora {

struct Application;

WebKitWebContext* create_web_context(Application& app);

}  // namespace albora

// Which documents in the web process get the bridge's entry point: the app's own page in the
// main frame, nothing else (no subframe, whatever its origin; no page of another origin).
#pragma once

#include <string_view>

namespace albora {

// The name under which the app's page finds the entry point on its window.
inline constexpr const char* kBridgeEntryName = "__alboraNativeCall";

bool bridge_reachable(bool main_frame, std::string_view document_url);

}  // namespace albora

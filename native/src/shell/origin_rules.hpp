// Who may use the bridge, and where the window may go.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace albora {

inline constexpr std::string_view kAppOrigin = "albora://app";
inline constexpr std::string_view kEntryUrl = "albora://app/index.html";

// A command request runs only when it comes from the app's own page: its Referer starts
// with "albora://app/" and it carries no Origin or exactly "albora://app". Pages of other
// origins can reach the scheme too (CORS only hides the reply, after the command ran).
bool ipc_request_allowed(std::optional<std::string_view> referer, std::optional<std::string_view> origin);

// True for addresses on the app's own origin, the only place the window may show.
bool is_app_url(std::string_view url);

// True for the addresses that may open in the default browser: http and https.
bool is_external_url(std::string_view url);

// The error text for an address open_url refuses.
std::string refused_url_text(std::string_view url);

}  // namespace albora

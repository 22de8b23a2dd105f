// The Content-Security-Policy of the app's pages. Scripts and style sheets come only from the
// app's own origin; images, fonts and fetches also from the local-file scheme, blob: and
// data:. Nothing remote loads: a colour text such as url(https://…) from a project file
// fetches nothing. Inline style attributes stay allowed (the interface sets styles that way).
#pragma once

#include <string_view>

namespace albora {

inline constexpr std::string_view kPagePolicy =
    "default-src 'self'; "
    "script-src 'self'; "
    "style-src 'self' 'unsafe-inline'; "
    "img-src 'self' albora-file: blob: data:; "
    "font-src 'self' albora-file: blob: data:; "
    "connect-src 'self' albora-file: blob: data:; "
    "media-src 'self' albora-file: blob: data:; "
    "object-src 'none'; "
    "base-uri 'none'; "
    "form-action 'none'; "
    "frame-ancestors 'none'";

// True for the replies that carry the policy: the pages themselves (HTML).
bool carries_page_policy(std::string_view content_type);

}  // namespace albora

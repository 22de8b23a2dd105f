// Finishing requests of the app's URI schemes. Every reply carries its Content-Type in the
// HTTP headers (WebKit does not show a content type set any other way to fetch()) and
// "Cache-Control: no-store" (WebKit would otherwise answer repeated GETs from its cache).
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/command.hpp"

namespace albora {

using ExtraHeaders = std::vector<std::pair<std::string, std::string>>;

// Takes ownership of `body`; the bytes are handed to WebKit without copying.
void finish_scheme_request(WebKitURISchemeRequest* request, guint status, std::string_view content_type,
                           GBytes* body, const ExtraHeaders& extra = {});
void finish_scheme_text(WebKitURISchemeRequest* request, guint status, std::string_view text,
                        const ExtraHeaders& extra = {});

GBytes* bytes_from_vector(Bytes&& bytes);
GBytes* bytes_from_string(std::string&& text);

}  // namespace albora

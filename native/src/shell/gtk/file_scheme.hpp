// The "albora-file" scheme: albora-file://localhost/<percent-encoded absolute path> serves
// any local file to the page (<img>, fetch, canvas) from the worker pool.
#pragma once

#include <webkit2/webkit2.h>

namespace albora {

void handle_file_scheme_request(WebKitURISchemeRequest* request, gpointer application);

}  // namespace albora

// The "albora" scheme: albora://app/<path> serves the embedded interface files,
// albora://app/ipc/<command> carries commands (see ipc_transport.hpp).
#pragma once

#include <webkit2/webkit2.h>

namespace albora {

struct Application;

void handle_app_scheme_request(WebKitURISchemeRequest* request, gpointer application);

}  // namespace albora

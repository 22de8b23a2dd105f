// Commands over the app scheme. The page POSTs to albora://app/ipc/<encoded command name>:
//   Content-Type: application/json          body: the JSON arguments (empty means {})
//   Content-Type: application/octet-stream  body: raw bytes; extra headers travel as headers
// and gets back status 200 with JSON or raw bytes, or status 500 with the error text.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <variant>

#include "shell/command.hpp"

namespace albora {

struct RefusedRequest {
  guint status;
  std::string text;
};

// Everything about the request that a command needs, or why it is refused. Refusals come
// before anything runs: a request from a foreign page, a method other than POST.
std::variant<Call, RefusedRequest> read_ipc_call(WebKitURISchemeRequest* request, std::string command);

void finish_ipc_request(WebKitURISchemeRequest* request, Reply reply);

}  // namespace albora

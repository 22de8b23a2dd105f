// How a command request's body becomes a call, free of WebKit: raw bytes
// (application/octet-stream, with the request's headers) or JSON arguments. A body of any
// other form still makes a call, so that each command answers it in its own words: a
// binary-body command with "expected binary body", a command that reads arguments with the
// shell's "invalid args" text, a command without arguments not at all.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "shell/command.hpp"

namespace albora {

// `headers` with lower-case names; kept only for binary bodies.
Call call_from_request(std::string name, std::string_view content_type, Bytes body,
                       std::map<std::string, std::string> headers);

}  // namespace albora

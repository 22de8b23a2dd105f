/*
 * Fills a `Call` from the command name, content type and body, recording bad arguments in the call
 * instead of throwing.
 */
#include "shell/ipc_call.hpp"

namespace albora {

Call call_from_request(std::string name, std::string_view content_type, Bytes body,
                       std::map<std::string, std::string> headers) {
  Call call;
  call.name = std::move(name);
  if (content_type.starts_with("application/octet-stream")) {
    call.body = std::move(body);
    call.headers = std::move(headers);
    return call;
  }
  call.args = Json::object();
  if (body.empty()) return call;
  // Parsing without exceptions gives a discarded value for `{`; that and a valid `[1]` both set
  // `args_error` and leave `args` as `{}`.
  Json args = Json::parse(body.begin(), body.end(), nullptr, false);
  if (args.is_discarded() || !args.is_object()) {
    call.args_error = "invalid args for command `" + call.name + "`: the arguments must be a JSON object";
    return call;
  }
  call.args = std::move(args);
  return call;
}

}  // namespace albora

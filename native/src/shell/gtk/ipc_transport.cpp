#include "shell/gtk/ipc_transport.hpp"

#include <libsoup/soup.h>

#include <cstdlib>
#include <optional>

#include "shell/gtk/scheme_reply.hpp"
#include "shell/origin_rules.hpp"

namespace albora {
namespace {

std::optional<std::string_view> header_value(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  if (!value) return std::nullopt;
  return std::string_view(value);
}

// The whole body in as few reads as possible: one buffer of the announced length, read
// with large requests (the body stream is in memory; small reads only add copies).
Bytes read_body(WebKitURISchemeRequest* request, std::size_t length_hint) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  Bytes out;
  if (!stream) return out;
  out.resize(length_hint > 0 ? length_hint : std::size_t{1} << 20);
  std::size_t filled = 0;
  for (;;) {
    gsize n = 0;
    GError* error = nullptr;
    const std::size_t want = out.size() - filled;
    const gboolean ok = g_input_stream_read_all(stream, out.data() + filled, want, &n, nullptr, &error);
    filled += n;
    if (!ok) {
      std::string text = error->message;
      g_error_free(error);
      g_object_unref(stream);
      throw CommandError{"cannot read the request body: " + text};
    }
    if (n < want) break;  // end of the body
    if (length_hint > 0) {
      // The announced length is filled: check for more with a small read before growing.
      std::uint8_t probe[4096];
      gsize extra = 0;
      if (!g_input_stream_read_all(stream, probe, sizeof probe, &extra, nullptr, nullptr) || extra == 0) break;
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(filled), probe, probe + extra);
      filled += extra;
      if (extra < sizeof probe) break;
    }
    out.resize(out.size() * 2);
  }
  g_object_unref(stream);
  out.resize(filled);
  return out;
}

}  // namespace

std::variant<Call, RefusedRequest> read_ipc_call(WebKitURISchemeRequest* request, std::string command) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (!ipc_request_allowed(header_value(headers, "Referer"), header_value(headers, "Origin"))) {
    return RefusedRequest{403, "forbidden"};
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!method || std::string_view(method) != "POST") return RefusedRequest{405, "commands are sent with POST"};

  Call call;
  call.name = std::move(command);
  std::size_t length = 0;
  if (auto announced = header_value(headers, "Content-Length")) length = std::strtoull(std::string(*announced).c_str(), nullptr, 10);
  Bytes body;
  try {
    body = read_body(request, length);
  } catch (const CommandError& e) {
    return RefusedRequest{500, e.text};
  }

  const std::string type(header_value(headers, "Content-Type").value_or(""));
  if (type.starts_with("application/octet-stream")) {
    SoupMessageHeadersIter it;
    soup_message_headers_iter_init(&it, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&it, &name, &value)) {
      std::string key(name);
      for (char& c : key) c = g_ascii_tolower(c);
      call.headers[key] = value;
    }
    call.body = std::move(body);
    return call;
  }
  if (body.empty()) {
    call.args = Json::object();
    return call;
  }
  Json args = Json::parse(body.begin(), body.end(), nullptr, false);
  if (args.is_discarded() || !args.is_object()) {
    return RefusedRequest{500, "invalid args for command `" + call.name + "`: the arguments must be a JSON object"};
  }
  call.args = std::move(args);
  return call;
}

void finish_ipc_request(WebKitURISchemeRequest* request, Reply reply) {
  if (reply.is_error()) {
    finish_scheme_text(request, 500, reply.error());
  } else if (reply.is_bytes()) {
    finish_scheme_request(request, 200, "application/octet-stream", bytes_from_vector(std::move(reply.bytes())));
  } else {
    finish_scheme_request(request, 200, "application/json", bytes_from_string(reply.json().dump(-1, ' ', false, Json::error_handler_t::replace)));
  }
}

}  // namespace albora

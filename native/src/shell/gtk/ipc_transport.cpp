/*
 * Turns a page's request on the app scheme into a `Call`, and a finished `Reply` back into a
 * response. Reading checks the caller's headers, then the method, and only then pulls in the body
 * and copies the headers for `call_from_request`; a failed check or read comes back as a
 * `RefusedRequest` with its status. Replying picks a branch by the reply's kind, and each branch
 * finishes the request once through the shared scheme reply helpers.
 */
#include "shell/gtk/ipc_transport.hpp"

#include <libsoup/soup.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "shell/gtk/scheme_reply.hpp"
#include "shell/ipc_call.hpp"
#include "shell/origin_rules.hpp"
#include "shell/system_error.hpp"

namespace albora {
namespace {

// The returned view borrows the header table's own string, so it must not outlive `headers`; a
// missing table and a missing header both give nullopt.
std::optional<std::string_view> header_value(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  if (!value) return std::nullopt;
  return std::string_view(value);
}

// The whole body. Its length is not announced, so it is read into blocks that double in size
// (no zeroing, no re-copying as a growing vector would do) and joined once at the end.
Bytes read_body(WebKitURISchemeRequest* request) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return {};
  struct Block {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size;
  };
  std::vector<Block> blocks;
  std::size_t total = 0;
  std::size_t next_size = std::size_t{64} << 10;
  std::string failure;
  for (;;) {
    Block block{std::unique_ptr<std::uint8_t[]>(new std::uint8_t[next_size]), 0};
    gsize n = 0;
    GError* error = nullptr;
    if (!g_input_stream_read_all(stream, block.data.get(), next_size, &n, nullptr, &error)) {
      failure = error->message;
      g_error_free(error);
      break;
    }
    block.size = n;
    total += n;
    if (n > 0) blocks.push_back(std::move(block));
    // A successful read stops short only at the end of the stream. A 100 KiB body fills the 64 KiB
    // block, puts 36 KiB into the 128 KiB one and ends here; a body of exactly 64 KiB takes a
    // second read that returns 0 bytes.
    if (n < next_size) break;  // the end of the body
    next_size = std::min(next_size * 2, std::size_t{16} << 20);
  }
  g_object_unref(stream);
  // Thrown only now, after the stream reference has been released.
  if (!failure.empty()) throw CommandError{"cannot read the request body: " + failure};
  Bytes out(total);
  std::size_t at = 0;
  for (const auto& b : blocks) {
    std::memcpy(out.data() + at, b.data.get(), b.size);
    at += b.size;
  }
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

  Bytes body;
  try {
    body = read_body(request);
  } catch (const CommandError& e) {
    return RefusedRequest{500, e.text};
  }
  std::map<std::string, std::string> named;
  if (headers) {
    SoupMessageHeadersIter it;
    soup_message_headers_iter_init(&it, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&it, &name, &value)) {
      std::string key(name);
      for (char& c : key) c = g_ascii_tolower(c);
      // Names that differ only in case share one key, and the last value wins.
      named[key] = value;
    }
  }
  return call_from_request(std::move(command), header_value(headers, "Content-Type").value_or(""), std::move(body),
                           std::move(named));
}

void finish_ipc_request(WebKitURISchemeRequest* request, Reply reply) {
  if (reply.is_error()) {
    finish_scheme_text(request, 500, reply.error());
  } else if (reply.is_bytes()) {
    finish_scheme_request(request, 200, "application/octet-stream", bytes_from_vector(std::move(reply.bytes())));
  } else if (reply.is_sealed_bytes()) {
    // The sealed file's own pages, mapped read-only, are the body: no copy of ours.
    const SealedBytes& sealed = reply.sealed_bytes();
    // Stays the body when the file is empty, because mmap refuses a length of zero.
    GBytes* body = g_bytes_new(nullptr, 0);
    if (sealed.size > 0) {
      struct Mapping {
        void* at;
        std::size_t size;
      };
      const auto size = static_cast<std::size_t>(sealed.size);
      void* at = mmap(nullptr, size, PROT_READ, MAP_SHARED, sealed.file->get(), 0);
      if (at == MAP_FAILED) {
        g_bytes_unref(body);
        finish_scheme_text(request, 500, last_system_error_text());
        return;
      }
      g_bytes_unref(body);
      // The mapping does not depend on the file descriptor staying open, so the bytes remain
      // readable after `reply` is gone; they are unmapped when the last reference to `body` is
      // dropped.
      body = g_bytes_new_with_free_func(at, size, [](gpointer data) {
        auto* mapping = static_cast<Mapping*>(data);
        munmap(mapping->at, mapping->size);
        delete mapping;
      }, new Mapping{at, size});
    }
    finish_scheme_request(request, 200, "application/octet-stream", body);
  } else {
    // Invalid UTF-8 inside a string becomes U+FFFD here; the default error handler would throw
    // instead.
    finish_scheme_request(request, 200, "application/json", bytes_from_string(reply.json().dump(-1, ' ', false, Json::error_handler_t::replace)));
  }
}

}  // namespace albora

/*
 * Builds the WebKit response for a scheme request from a `GBytes` body, a status and headers, then
 * hands it over. The two converters move a C++ buffer to the heap and wrap it, so the payload is
 * not copied. The text variant takes the same path after copying its view once.
 */
#include "shell/gtk/scheme_reply.hpp"

#include <libsoup/soup.h>

#include "shell/gtk/burst_input_stream.hpp"

namespace albora {

// The vector object lives on the heap until GLib drops the last reference and runs the deleter, so
// the data pointer stays valid until then.
GBytes* bytes_from_vector(Bytes&& bytes) {
  auto* owned = new Bytes(std::move(bytes));
  return g_bytes_new_with_free_func(owned->data(), owned->size(), [](gpointer p) { delete static_cast<Bytes*>(p); },
                                    owned);
}

GBytes* bytes_from_string(std::string&& text) {
  auto* owned = new std::string(std::move(text));
  return g_bytes_new_with_free_func(owned->data(), owned->size(),
                                    [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
}

void finish_scheme_request(WebKitURISchemeRequest* request, guint status, std::string_view content_type,
                           GBytes* body, const ExtraHeaders& extra) {
  const std::string type(content_type);
  GInputStream* stream = burst_input_stream_new(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, soup_status_get_phrase(status));
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", type.c_str());
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  // Runs after the defaults are set, so an extra header of the same name overrides them.
  for (const auto& [name, value] : extra) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  // Releases the reference the caller handed in, so the caller must not use `body` afterwards.
  g_bytes_unref(body);
}

void finish_scheme_text(WebKitURISchemeRequest* request, guint status, std::string_view text, const ExtraHeaders& extra) {
  finish_scheme_request(request, status, "text/plain; charset=utf-8", bytes_from_string(std::string(text)), extra);
}

}  // namespace albora

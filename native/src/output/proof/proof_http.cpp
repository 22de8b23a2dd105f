/*
 * Performs one blocking HTTP exchange: address check, message, send, then a bounded read of the
 * reply. Transport trouble, redirects and oversized replies leave as HttpFailure, while other
 * statuses, 4xx and 5xx included, are returned for the caller to judge. GLib objects sit in owning
 * pointers, so each of these exits releases them.
 */
#include "output/proof/proof_http.hpp"

#include <libsoup/soup.h>

#include <memory>

#include "output/proof/proof_addresses.hpp"

namespace albora {
namespace {

template <typename T>
struct GObjectDeleter {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// Takes ownership of the error. The message is copied into the failure before the error is freed,
// and a null error gets a general text.
[[noreturn]] void fail_with(GError* error) {
  HttpFailure failure{error ? error->message : "The request failed", error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)};
  if (error) g_error_free(error);
  throw failure;
}

}  // namespace

HttpResponse send_http(const HttpRequest& request, GCancellable* cancellable, std::size_t max_reply_bytes) {
  // A session per exchange: sessions belong to the thread that made them, and requests run on
  // whichever worker the command landed on.
  GObjectPtr<SoupSession> session(soup_session_new_with_options("timeout", kHttpTimeoutSeconds, "idle-timeout",
                                                                kHttpTimeoutSeconds, "user-agent", "Albora", nullptr));
  if (!is_secure_or_loopback(request.url)) throw HttpFailure{std::string(kHttpsRequiredText), false};
  GObjectPtr<SoupMessage> message(soup_message_new(request.method.c_str(), request.url.c_str()));
  if (!message) throw HttpFailure{"The request address is not valid", false};
  // A redirect would carry the Authorization header, or a password in the body, to wherever
  // the answer points: none is followed.
  soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
  SoupMessageHeaders* headers = soup_message_get_request_headers(message.get());
  for (const auto& [name, value] : request.headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  if (request.has_body) {
    // g_bytes_new copies the data and the message takes its own reference, so the local one can go
    // right away.
    GBytes* bytes = g_bytes_new(request.body.data(), request.body.size());
    soup_message_set_request_body_from_bytes(message.get(), request.content_type.c_str(), bytes);
    g_bytes_unref(bytes);
  }

  GError* error = nullptr;
  GObjectPtr<GInputStream> stream(soup_session_send(session.get(), message.get(), cancellable, &error));
  if (!stream) fail_with(error);

  HttpResponse response;
  response.status = static_cast<int>(soup_message_get_status(message.get()));
  // With redirects switched off, a 3xx arrives as an ordinary response and has to be turned into a
  // failure here.
  if (response.status >= 300 && response.status <= 399) {
    g_input_stream_close(stream.get(), nullptr, nullptr);
    throw HttpFailure{kRedirectRefusedText + std::string(" (") + std::to_string(response.status) + ")", false};
  }
  char chunk[16384];
  for (;;) {
    // The cancellable is passed to each read too, so a cancel during the download ends it as a
    // cancelled failure.
    const gssize got = g_input_stream_read(stream.get(), chunk, sizeof chunk, cancellable, &error);
    if (got < 0) fail_with(error);
    if (got == 0) break;
    // Checked before appending, so the body cannot grow past the limit; a reply of exactly that
    // size is still accepted.
    if (response.body.size() + static_cast<std::size_t>(got) > max_reply_bytes) {
      g_input_stream_close(stream.get(), nullptr, nullptr);
      throw HttpFailure{"Request failed (" + std::to_string(response.status) + ")", false};
    }
    response.body.append(chunk, static_cast<std::size_t>(got));
  }
  g_input_stream_close(stream.get(), nullptr, nullptr);
  return response;
}

}  // namespace albora

// One HTTP exchange with the proof service through libsoup. Requests give up after about a
// minute and stop at once when their cancellable fires. Nothing here logs: bodies and headers
// carry passwords and tokens. For the same reason no redirect is followed (a 3xx answer is a
// failure), and plain http goes only to this computer itself (a development service).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

typedef struct _GCancellable GCancellable;

namespace albora {

struct HttpRequest {
  std::string method;  // "GET", "POST", "PUT", "DELETE"
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string content_type;  // with a body only
  std::vector<std::uint8_t> body;
  bool has_body = false;
};

struct HttpResponse {
  int status = 0;
  std::string body;
};

// The request could not be carried out: no connection, a timeout, a cancellation, a reply too
// large to be one of the service's records.
struct HttpFailure {
  std::string text;
  bool cancelled = false;
};

// Sends the request and reads the reply on the calling thread (a worker), or throws
// HttpFailure. Replies larger than `max_reply_bytes` are refused.
HttpResponse send_http(const HttpRequest& request, GCancellable* cancellable, std::size_t max_reply_bytes = 4u << 20);

inline constexpr unsigned kHttpTimeoutSeconds = 60;
inline constexpr const char* kHttpsRequiredText = "The proof service must use https";
inline constexpr const char* kRedirectRefusedText = "The proof service answered with a redirect, which is not followed";

}  // namespace albora

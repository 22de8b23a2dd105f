// The proof service's replies are outside input: every field the client uses is checked for
// presence and type before it is used, and a reply that fails the checks fails its step as
// "Request failed (<status>)". Pure code, tested without a network.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/command.hpp"

namespace albora {

// A reply's body as a record: a body that is not a JSON object reads as an empty record.
Json reply_record(std::string_view body);

// The text of a refused request (status outside 200 … 299): the record's `error` text, else
// its `message` text, else "Request failed (<status>)".
std::string refusal_text(int status, const Json& record);

std::string request_failed_text(int status);

// Thrown by the checks below; its text is the step's failure.
struct ReplyError {
  std::string text;
};

// The record of a successful reply, or ReplyError with the refusal text.
Json accepted_record(int status, std::string_view body);

// A text field that must be present and non-empty.
std::string required_text(const Json& record, std::string_view key, int status);

// One online album: `uuid`, `slug` and `title` texts and a whole `spread_count` of at least
// zero. The record is handed on as it came, other fields included.
Json checked_album(const Json& album, int status);
// The `albums` list of a list reply; a missing list means none.
Json checked_album_list(const Json& record, int status);

// A feedback reply: a `state` text and a `comments` list (missing lists mean none). The record
// is handed on as it came; the interface checks every entry again before showing it.
Json checked_feedback(const Json& record, int status);

struct SignedSpread {
  std::string spread_uuid;
  std::string left_key, right_key, thumb_key;
  std::string left_put, right_put, thumb_put;
};
// A sign reply whose three upload addresses are https, or on the album interface's own origin
// (a self-hosted service on plain http).
SignedSpread checked_signed_spread(const Json& record, int status, std::string_view album_api_base);
bool upload_address_allowed(std::string_view url, std::string_view album_api_base);

// `text` as one path segment: everything but letters, digits and "-._~" is percent-encoded,
// so an identifier from a reply can neither leave its segment nor add a query. None for
// texts that cannot be a segment of their own: empty, "." and "..".
std::optional<std::string> path_segment(std::string_view text);

}  // namespace albora

/*
 * Turns reply bodies into JSON records and typed values, with ReplyError as the one way a check
 * reports failure. accepted_record parses the body and judges the status, and the record it
 * returns is what the checked functions and required_text then examine. The status travels on with
 * the record only to word a later failure. The functions keep no state between calls.
 */
#include "output/proof/proof_replies.hpp"

#include <cmath>

#include "output/proof/proof_addresses.hpp"
#include "shell/uri_paths.hpp"

namespace albora {
namespace {

bool is_text(const Json& record, std::string_view key) {
  auto it = record.find(key);
  // The type test has to come before get_ref, which throws on a value that is not a string.
  return it != record.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

}  // namespace

Json reply_record(std::string_view body) {
  // The last argument turns parse exceptions off: a malformed body, such as an HTML error page,
  // comes back as a discarded value and reads as {}.
  Json parsed = Json::parse(body.begin(), body.end(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return Json::object();
  return parsed;
}

std::string request_failed_text(int status) { return "Request failed (" + std::to_string(status) + ")"; }

std::string refusal_text(int status, const Json& record) {
  // Indexing a const record needs the key to be there; is_text has just proved that it is.
  if (is_text(record, "error")) return record["error"].get<std::string>();
  if (is_text(record, "message")) return record["message"].get<std::string>();
  return request_failed_text(status);
}

Json accepted_record(int status, std::string_view body) {
  // The body is read before the status is judged because a refusal carries its reason there: 403
  // with {"message":"No access"} throws "No access", and 403 with an empty body throws "Request
  // failed (403)".
  Json record = reply_record(body);
  if (status < 200 || status > 299) throw ReplyError{refusal_text(status, record)};
  return record;
}

std::string required_text(const Json& record, std::string_view key, int status) {
  if (!record.is_object() || !is_text(record, key)) throw ReplyError{request_failed_text(status)};
  return record[std::string(key)].get<std::string>();
}

Json checked_album(const Json& album, int status) {
  // Called for the checks alone, the returned texts are dropped. This first call also refuses an
  // album that is not an object.
  required_text(album, "uuid", status);
  required_text(album, "slug", status);
  auto title = album.find("title");
  // Unlike uuid and slug, a title may be empty.
  if (title == album.end() || !title->is_string()) throw ReplyError{request_failed_text(status)};
  auto count = album.find("spread_count");
  bool whole = count != album.end() && (count->is_number_unsigned() || (count->is_number_integer() && count->get<std::int64_t>() >= 0));
  // A count written as 12.0 parses as a float and still passes; 12.5, -1.0 and 1e9 do not.
  if (!whole && count != album.end() && count->is_number_float()) {
    const double v = count->get<double>();
    whole = v >= 0 && std::floor(v) == v && v < 1e9;
  }
  if (!whole) throw ReplyError{request_failed_text(status)};
  return album;
}

Json checked_album_list(const Json& record, int status) {
  auto list = record.find("albums");
  if (list == record.end() || list->is_null()) return Json::array();
  if (!list->is_array()) throw ReplyError{request_failed_text(status)};
  Json out = Json::array();
  // One album that fails its check fails the whole list.
  for (const Json& album : *list) out.push_back(checked_album(album, status));
  return out;
}

Json checked_feedback(const Json& record, int status) {
  auto state = record.find("state");
  if (state == record.end() || !state->is_string()) throw ReplyError{request_failed_text(status)};
  Json out = record;
  for (const char* key : {"comments", "decisions", "revisions"}) {
    auto list = record.find(key);
    if (list == record.end() || list->is_null()) out[key] = Json::array();
    else if (!list->is_array()) throw ReplyError{request_failed_text(status)};
  }
  return out;
}

bool upload_address_allowed(std::string_view url, std::string_view album_api_base) {
  const std::string origin = address_origin(url);
  // Must precede the comparison below: an empty origin would equal that of a base address that has
  // none either.
  if (origin.empty()) return false;
  if (origin.rfind("https://", 0) == 0) return true;
  return origin == address_origin(album_api_base);
}

SignedSpread checked_signed_spread(const Json& record, int status, std::string_view album_api_base) {
  SignedSpread out;
  out.spread_uuid = required_text(record, "spread_uuid", status);
  out.left_key = required_text(record, "left_key", status);
  out.right_key = required_text(record, "right_key", status);
  out.thumb_key = required_text(record, "thumb_key", status);
  out.left_put = required_text(record, "left_put", status);
  out.right_put = required_text(record, "right_put", status);
  out.thumb_put = required_text(record, "thumb_put", status);
  // One refused address rejects the whole record, so a caller never holds a partly checked one.
  for (const std::string* put : {&out.left_put, &out.right_put, &out.thumb_put}) {
    if (!upload_address_allowed(*put, album_api_base)) throw ReplyError{request_failed_text(status)};
  }
  return out;
}

std::optional<std::string> path_segment(std::string_view text) {
  // Empty, "." and ".." would change the path however they are written ("%2e%2e" is ".." too).
  if (text.empty() || text == "." || text == "..") return std::nullopt;
  // Dots pass through the encoding unchanged, so the test above has to catch the dot segments.
  return percent_encode(text, "-._~");
}

}  // namespace albora

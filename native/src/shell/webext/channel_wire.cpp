/*
 * Turns calls and replies into GVariant parameters and back, with a body travelling beside them as
 * a file descriptor. The building side repairs texts and puts in the sizes it is given, without
 * applying the limits. The decoding side checks the GVariant type first, then each field against
 * its bound, and only then touches the attached file. A refusal comes back as the string
 * alternative of the variant, so callers test which alternative they hold before using the result.
 */
#include "shell/webext/channel_wire.hpp"

#include <cstring>
#include <stdexcept>

namespace albora {
namespace {

constexpr const char* kCallType = kCallParametersType;
constexpr const char* kReplyType = kReplyParametersType;

// GVariant strings must be UTF-8 without embedded nul bytes. Given an explicit length,
// `g_utf8_validate` fails on a nul too, so such a text goes through `g_utf8_make_valid`, which
// puts U+FFFD (three bytes) in place of what is invalid. A repaired text can therefore be longer
// than its source.
std::string valid_utf8(const std::string& text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out = fixed;
  g_free(fixed);
  return out;
}

// ASCII only and independent of the locale, so the same header name gives the same key on every
// system.
std::string lower_ascii(std::string text) {
  for (char& c : text) c = g_ascii_tolower(c);
  return text;
}

std::string too_large(const char* what, std::uint64_t size, std::uint64_t limit) {
  return std::string(what) + " of " + std::to_string(size) + " bytes exceeds the limit of " + std::to_string(limit);
}

// The one sealed file of a message that carries `size` bytes; none when the size is zero.
std::variant<UniqueFd, std::string> take_body_file(std::vector<UniqueFd>& fds, std::uint64_t size) {
  // The count must match exactly: a file sent along with size 0 is refused just like a missing
  // one, and two files are refused for any size.
  const std::size_t expected = size > 0 ? 1 : 0;
  if (fds.size() != expected) {
    return "expected " + std::to_string(expected) + " buffer(s) with the message, got " + std::to_string(fds.size());
  }
  if (size == 0) return UniqueFd();
  if (auto problem = sealed_file_problem(fds[0].get(), size)) return *problem;
  return std::move(fds[0]);
}

}  // namespace

GVariant* call_parameters(const WireCall& call) {
  GVariantBuilder headers;
  g_variant_builder_init(&headers, G_VARIANT_TYPE("a{ss}"));
  for (const auto& [name, value] : call.headers) {
    g_variant_builder_add(&headers, "{ss}", valid_utf8(name).c_str(), valid_utf8(value).c_str());
  }
  // The temporaries from `valid_utf8` live until the end of this statement, and `g_variant_new`
  // copies the strings before that. It also consumes the `headers` builder, which must not be
  // ended or cleared afterwards.
  return g_variant_new("(sbsa{ss}t)", valid_utf8(call.name).c_str(), call.binary ? TRUE : FALSE,
                       valid_utf8(call.json).c_str(), &headers, static_cast<guint64>(call.body_size));
}

std::variant<DecodedCall, std::string> decode_call(GVariant* parameters, std::vector<UniqueFd> fds) {
  // The positional reads below rely on this check: once the type matches, children 0 to 4 exist
  // and have the types their getters require.
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kCallType))) {
    return std::string("malformed call message");
  }
  DecodedCall out;
  WireCall& call = out.call;
  gsize length = 0;
  g_autoptr(GVariant) name = g_variant_get_child_value(parameters, 0);
  const char* name_text = g_variant_get_string(name, &length);
  // Each length is tested before the text is copied, so an oversized field costs no allocation
  // here.
  if (length > kMaxCommandNameBytes) return too_large("a command name", length, kMaxCommandNameBytes);
  call.name.assign(name_text, length);

  g_autoptr(GVariant) binary = g_variant_get_child_value(parameters, 1);
  call.binary = g_variant_get_boolean(binary);

  g_autoptr(GVariant) json = g_variant_get_child_value(parameters, 2);
  const char* json_text = g_variant_get_string(json, &length);
  if (length > kMaxJsonBytes) return too_large("the arguments", length, kMaxJsonBytes);
  // The two kinds of call exclude each other's fields: a binary call must leave the JSON empty,
  // while a JSON call must have neither headers nor a body.
  if (call.binary && length > 0) return std::string("a binary call carries no JSON arguments");
  call.json.assign(json_text, length);

  g_autoptr(GVariant) headers = g_variant_get_child_value(parameters, 3);
  const gsize header_count = g_variant_n_children(headers);
  if (header_count > kMaxHeaderCount) {
    return "a call with " + std::to_string(header_count) + " headers exceeds the limit of " +
           std::to_string(kMaxHeaderCount);
  }
  if (!call.binary && header_count > 0) return std::string("only binary calls carry headers");
  for (gsize i = 0; i < header_count; ++i) {
    const char* key = nullptr;
    const char* value = nullptr;
    // `&s` borrows the strings from `headers` instead of copying them; the map makes its own
    // copies below.
    g_variant_get_child(headers, i, "{&s&s}", &key, &value);
    const std::size_t size = std::strlen(key) + std::strlen(value);
    if (size > kMaxHeaderBytes) return too_large("a header", size, kMaxHeaderBytes);
    // Names that differ only in case share one key and the later one wins: `X-Id: 1` followed by
    // `x-id: 2` leaves `x-id` with 2.
    call.headers[lower_ascii(key)] = value;
  }

  g_autoptr(GVariant) body_size = g_variant_get_child_value(parameters, 4);
  call.body_size = g_variant_get_uint64(body_size);
  // Bounding the size here keeps `read_sealed` from being asked for more than 2 GiB, whatever
  // number the message states.
  if (call.body_size > kMaxBodyBytes) return too_large("a body", call.body_size, kMaxBodyBytes);
  if (!call.binary && call.body_size > 0) return std::string("a JSON call carries no body");

  auto file = take_body_file(fds, call.body_size);
  if (auto* problem = std::get_if<std::string>(&file)) return *problem;
  if (call.body_size > 0) {
    // A failed read becomes a refusal text like the other checks, so callers need no exception
    // handling for it.
    try {
      out.body = read_sealed(std::get<UniqueFd>(file).get(), static_cast<std::size_t>(call.body_size));
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
  }
  return out;
}

GVariant* reply_parameters(ReplyKind kind, const std::string& text, std::uint64_t byte_size) {
  return g_variant_new("(yst)", static_cast<guchar>(kind), valid_utf8(text).c_str(), static_cast<guint64>(byte_size));
}

std::variant<DecodedReply, std::string> decode_reply(GVariant* parameters, std::vector<UniqueFd> fds) {
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kReplyType))) {
    return std::string("malformed reply message");
  }
  DecodedReply out;
  guchar kind = 0;
  const char* text = nullptr;
  guint64 size = 0;
  // `text` points into `parameters` and is valid only as long as that is; `out.text` takes a copy
  // before returning.
  g_variant_get(parameters, "(y&st)", &kind, &text, &size);
  // Must come before the cast, so that `out.kind` only ever holds a named enumerator; a kind of 3
  // is refused here. A kind added after `Error` needs this bound moved.
  if (kind > static_cast<guchar>(ReplyKind::Error)) return "unknown reply kind " + std::to_string(kind);
  out.kind = static_cast<ReplyKind>(kind);
  const std::size_t text_size = std::strlen(text);
  if (text_size > kMaxReplyTextBytes) return too_large("a reply text", text_size, kMaxReplyTextBytes);
  // Zero bytes are a valid byte reply: `size` is 0, no file may be attached, and `out.bytes` stays
  // without a descriptor.
  if (out.kind == ReplyKind::Bytes && text_size > 0) return std::string("a byte reply carries no text");
  if (out.kind != ReplyKind::Bytes && size > 0) return std::string("only byte replies carry bytes");
  if (size > kMaxBodyBytes) return too_large("a reply", size, kMaxBodyBytes);
  out.text.assign(text, text_size);

  auto file = take_body_file(fds, size);
  if (auto* problem = std::get_if<std::string>(&file)) return *problem;
  out.bytes = std::move(std::get<UniqueFd>(file));
  out.byte_size = static_cast<std::size_t>(size);
  return out;
}

std::vector<UniqueFd> take_fds(GUnixFDList* list) {
  std::vector<UniqueFd> out;
  if (!list) return out;
  gint count = 0;
  // Stealing empties the list, so it will not close these descriptors again when it is freed. Only
  // the array itself is released below; the numbers in it now belong to `out`.
  gint* fds = g_unix_fd_list_steal_fds(list, &count);
  for (gint i = 0; i < count; ++i) out.emplace_back(fds[i]);
  g_free(fds);
  return out;
}

}  // namespace albora

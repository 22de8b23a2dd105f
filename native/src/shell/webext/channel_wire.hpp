// The messages between the web process's bridge module and the application, free of WebKit.
//
//   call  (page -> application), parameters "(sbsa{ss}t)":
//         command name, binary?, JSON arguments (text; empty for a binary body),
//         headers of a binary body, body size; the body itself is the one sealed file in the
//         message's file list (none for an empty or JSON call).
//   reply (application -> page), parameters "(yst)":
//         kind (JSON, bytes, error), the JSON text or the error text, byte size; the bytes are
//         the one sealed file in the reply's file list (none when empty).
//
// Each side decodes what it receives as hostile: types, sizes, counts and seals are checked,
// and anything out of bounds is refused with a text.
#pragma once

#include <gio/gunixfdlist.h>
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "shell/unique_fd.hpp"
#include "shell/webext/sealed_memory.hpp"

namespace albora {

inline constexpr const char* kCallMessageName = "albora.call";
inline constexpr const char* kReplyMessageName = "albora.reply";
// The web process asks for the direct line (record_socket.hpp) with this message, without
// parameters; the reply carries the line's end as its one file.
inline constexpr const char* kLineMessageName = "albora.line";
inline constexpr const char* kCallParametersType = "(sbsa{ss}t)";
inline constexpr const char* kReplyParametersType = "(yst)";

// Bounds on what either side accepts.
inline constexpr std::size_t kMaxCommandNameBytes = 256;
inline constexpr std::size_t kMaxJsonBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxReplyTextBytes = std::size_t{256} << 20;
inline constexpr std::size_t kMaxHeaderCount = 32;
inline constexpr std::size_t kMaxHeaderBytes = std::size_t{8} << 10;  // name and value together
inline constexpr std::uint64_t kMaxBodyBytes = std::uint64_t{2} << 30;

struct WireCall {
  std::string name;
  bool binary = false;
  std::string json;                            // the arguments of a JSON call
  std::map<std::string, std::string> headers;  // of a binary call; names in lower case once decoded
  std::uint64_t body_size = 0;
};

// A new floating GVariant with the call's parameters (texts made valid UTF-8 first).
GVariant* call_parameters(const WireCall& call);

struct DecodedCall {
  WireCall call;
  std::vector<std::uint8_t> body;
};
// The call in `parameters` with its body read from `fds`, or why it is refused. Takes the
// files (all of them are closed when it returns).
std::variant<DecodedCall, std::string> decode_call(GVariant* parameters, std::vector<UniqueFd> fds);

// The descriptors a message carries (none without a list), owned from here on.
std::vector<UniqueFd> take_fds(GUnixFDList* list);

enum class ReplyKind : std::uint8_t { Json = 0, Bytes = 1, Error = 2 };

// A new floating GVariant with the reply's parameters (the text made valid UTF-8 first).
GVariant* reply_parameters(ReplyKind kind, const std::string& text, std::uint64_t byte_size);

struct DecodedReply {
  ReplyKind kind = ReplyKind::Json;
  std::string text;
  UniqueFd bytes;  // the checked sealed file; none for zero bytes
  std::size_t byte_size = 0;
};
// The reply in `parameters` with the checked file of its bytes from `fds`, or why it is
// refused. The receiver reads the bytes where it wants them (read_sealed_into).
std::variant<DecodedReply, std::string> decode_reply(GVariant* parameters, std::vector<UniqueFd> fds);

}  // namespace albora

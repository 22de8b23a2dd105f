// The calling convention between the page and the native half, free of GTK and WebKit.
//
// A call is a command name plus either JSON arguments or a raw byte body with headers.
// A reply is a JSON value, a byte buffer or an error text. Commands never throw across
// the bridge: the dispatcher turns every exception into an error text.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/unique_fd.hpp"

namespace albora {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

struct Call {
  std::string name;
  // Exactly one of the two is set: JSON arguments (an object, possibly empty) or a raw body.
  std::optional<Json> args;
  std::optional<Bytes> body;
  // Header names of binary-body calls, lower case ("x-thumb-max").
  std::map<std::string, std::string> headers;
  // Set when the request's arguments were neither raw bytes nor a JSON object (`args` is then
  // empty): reading an argument fails with this text, asking for a body with its own.
  std::optional<std::string> args_error;

  bool has_body() const { return body.has_value(); }
};

struct ErrorText {
  std::string text;
};

// A byte reply already held in a sealed memory file (shell/webext/sealed_memory.hpp), written
// once by the command: the bridge hands the file itself to the page instead of copying the
// bytes into a new one.
struct SealedBytes {
  std::shared_ptr<UniqueFd> file;
  std::uint64_t size = 0;
};

class Reply;
// Blocking work that finishes a reply off the event thread (see Reply::later).
using LaterWork = std::function<Reply()>;

struct LaterReply {
  LaterWork work;
};

class Reply {
 public:
  Reply() : value_(Json(nullptr)) {}
  Reply(Json value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  static Reply bytes(Bytes b) { return Reply(std::move(b)); }
  static Reply sealed_bytes(SealedBytes b) { return Reply(std::move(b)); }
  static Reply error(std::string text) { return Reply(ErrorText{std::move(text)}); }
  // The reply of an inline command whose last step may block (a sync to disk): the step runs
  // on a worker and its result is the reply. Called directly (CommandTable::dispatch), the
  // step runs at once on the calling thread.
  static Reply later(LaterWork work) { return Reply(LaterReply{std::move(work)}); }

  bool is_json() const { return std::holds_alternative<Json>(value_); }
  bool is_bytes() const { return std::holds_alternative<Bytes>(value_); }
  bool is_sealed_bytes() const { return std::holds_alternative<SealedBytes>(value_); }
  bool is_error() const { return std::holds_alternative<ErrorText>(value_); }
  bool is_later() const { return std::holds_alternative<LaterReply>(value_); }
  const Json& json() const { return std::get<Json>(value_); }
  const Bytes& bytes() const { return std::get<Bytes>(value_); }
  Bytes& bytes() { return std::get<Bytes>(value_); }
  const SealedBytes& sealed_bytes() const { return std::get<SealedBytes>(value_); }
  const std::string& error() const { return std::get<ErrorText>(value_).text; }
  LaterWork take_later() { return std::move(std::get<LaterReply>(value_).work); }

 private:
  explicit Reply(Bytes b) : value_(std::move(b)) {}
  explicit Reply(SealedBytes b) : value_(std::move(b)) {}
  explicit Reply(ErrorText e) : value_(std::move(e)) {}
  explicit Reply(LaterReply l) : value_(std::move(l)) {}
  std::variant<Json, Bytes, SealedBytes, ErrorText, LaterReply> value_;
};

// Thrown by the argument helpers and by commands; the dispatcher converts it to an error reply.
struct CommandError {
  std::string text;
};

// Inline commands run on the event thread; task commands on the worker pool.
enum class Mode { Inline, Task };

}  // namespace albora

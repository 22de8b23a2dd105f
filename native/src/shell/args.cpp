/*
 * Turns a call's JSON arguments into C++ values, or throws CommandError with the text for the
 * page. The typed readers go through find_arg, directly or by way of require_arg, so a request
 * with malformed arguments fails there before any default applies. Each reader then checks the
 * JSON type itself, with no conversion between text, numbers and booleans. Body and headers are
 * read straight from the call.
 */
#include "shell/args.hpp"

#include <limits>

namespace albora {
namespace {

// A short description of a JSON value in the style of the shell's argument messages,
// e.g. "integer `-1`" or "string \"x\"".
std::string describe(const Json& value) {
  // Strings need no added quotes because dump() writes them quoted and escaped.
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case Json::value_t::string: return "string " + value.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

// Being noreturn lets the number readers below end in a failure call without a return value.
[[noreturn]] void fail(const Call& call, std::string_view key, std::string_view reason) {
  throw CommandError{invalid_args_text(key, call.name, reason)};
}

[[noreturn]] void fail_type(const Call& call, std::string_view key, const Json& value, std::string_view expected) {
  fail(call, key, "invalid type: " + describe(value) + ", expected " + std::string(expected));
}

// The argument, or nullptr when absent. A call without an argument object (a binary body)
// has no arguments at all.
const Json* find_arg(const Call& call, std::string_view key) {
  // Tested before args, which is empty in this case too: otherwise the malformed request would
  // look like an absent argument and optional readers would give their fallback.
  if (call.args_error) throw CommandError{*call.args_error};
  if (!call.args || !call.args->is_object()) return nullptr;
  auto it = call.args->find(key);
  // The pointer leads into the call's own JSON, so it is valid only while the call lives
  // unchanged.
  return it == call.args->end() ? nullptr : &*it;
}

// A key present with the value null passes here and fails later as a wrong type, not as missing.
const Json& require_arg(const Call& call, std::string_view key) {
  const Json* value = find_arg(call, key);
  if (!value) fail(call, key, "command " + call.name + " missing required key " + std::string(key));
  return *value;
}

}  // namespace

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

std::string arg_string(const Call& call, std::string_view key) {
  const Json& value = require_arg(call, key);
  if (!value.is_string()) fail_type(call, key, value, "a string");
  return value.get<std::string>();
}

std::uint64_t arg_u64(const Call& call, std::string_view key) {
  const Json& value = require_arg(call, key);
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  // The library keeps signed and unsigned integers apart, so a non-negative value may still be
  // stored as signed: 5 is accepted, -1 is refused as a value, and 5.0 is refused as a type.
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v >= 0) return static_cast<std::uint64_t>(v);
    fail(call, key, "invalid value: " + describe(value) + ", expected u64");
  }
  fail_type(call, key, value, "u64");
}

std::int64_t arg_i64(const Call& call, std::string_view key) {
  const Json& value = require_arg(call, key);
  // is_number_integer() is true for unsigned values as well, so they are excluded here and get the
  // range check below.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    // 9223372036854775807 still fits; one more would turn negative in the cast, so it is refused.
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      fail(call, key, "invalid value: " + describe(value) + ", expected i64");
    return static_cast<std::int64_t>(v);
  }
  fail_type(call, key, value, "i64");
}

bool arg_bool_or(const Call& call, std::string_view key, bool fallback) {
  const Json* value = find_arg(call, key);
  if (!value || value->is_null()) return fallback;
  if (!value->is_boolean()) fail_type(call, key, *value, "a boolean");
  return value->get<bool>();
}

std::vector<std::string> arg_string_list(const Call& call, std::string_view key) {
  const Json& value = require_arg(call, key);
  if (!value.is_array()) fail_type(call, key, value, "a sequence");
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const Json& item : value) {
    // One wrong item fails the whole list, and the message describes that item under the list's
    // key.
    if (!item.is_string()) fail_type(call, key, item, "a string");
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::optional<std::string> arg_optional_string(const Call& call, std::string_view key) {
  const Json* value = find_arg(call, key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string()) fail_type(call, key, *value, "a string or null");
  return value->get<std::string>();
}

const Bytes& require_body(const Call& call) {
  if (!call.body) throw CommandError{"expected binary body"};
  return *call.body;
}

const std::string* header(const Call& call, std::string_view name) {
  // The lookup is case-sensitive, so the name must be given in lower case, as the headers are
  // stored.
  auto it = call.headers.find(std::string(name));
  return it == call.headers.end() ? nullptr : &it->second;
}

}  // namespace albora

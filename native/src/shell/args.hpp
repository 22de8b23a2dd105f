// Argument extraction for commands. A missing or ill-typed argument throws CommandError with
// the shell's text: "invalid args `<key>` for command `<command>`: <reason>".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command.hpp"

namespace albora {

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);

std::string arg_string(const Call& call, std::string_view key);
std::uint64_t arg_u64(const Call& call, std::string_view key);
std::int64_t arg_i64(const Call& call, std::string_view key);
bool arg_bool_or(const Call& call, std::string_view key, bool fallback);
std::vector<std::string> arg_string_list(const Call& call, std::string_view key);
// Text or null: null and absent both give an empty optional.
std::optional<std::string> arg_optional_string(const Call& call, std::string_view key);

// The raw body, or CommandError("expected binary body") when the call carried JSON arguments.
const Bytes& require_body(const Call& call);
// A header value, or nullptr when the header is absent.
const std::string* header(const Call& call, std::string_view name);

}  // namespace albora

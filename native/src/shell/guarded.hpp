// Work that runs where an escaping exception would end the process (worker threads, GLib
// callbacks, WebKit's scheme handlers): every failure becomes a text instead.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace albora {

// Runs `work`; empty when it returned, else the text of what it threw (a CommandError's text,
// an exception's what(), or `fallback` for anything else).
std::optional<std::string> run_guarded(const std::function<void()>& work, std::string_view fallback) noexcept;

}  // namespace albora

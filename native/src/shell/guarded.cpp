#include "shell/guarded.hpp"

#include <exception>

#include "shell/command.hpp"

namespace albora {
namespace {

std::string text_or_fallback(const char* text, std::string_view fallback) noexcept {
  // Building the text may itself run out of memory; then an empty text still says "failed".
  try {
    return text ? std::string(text) : std::string(fallback);
  } catch (...) {
    return {};
  }
}

}  // namespace

std::optional<std::string> run_guarded(const std::function<void()>& work, std::string_view fallback) noexcept {
  try {
    work();
    return std::nullopt;
  } catch (const CommandError& e) {
    return text_or_fallback(e.text.c_str(), fallback);
  } catch (const std::exception& e) {
    return text_or_fallback(e.what(), fallback);
  } catch (...) {
    return text_or_fallback(nullptr, fallback);
  }
}

}  // namespace albora

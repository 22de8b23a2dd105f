/*
 * Matches by prefix, so "text/html; charset=utf-8" counts as HTML too.
 */
#include "shell/page_policy.hpp"

namespace albora {

bool carries_page_policy(std::string_view content_type) { return content_type.starts_with("text/html"); }

}  // namespace albora

/*
 * Grants the bridge only to main frames, leaving the URL's judgement to `is_app_url`.
 */
#include "shell/webext/channel_policy.hpp"

#include "shell/origin_rules.hpp"

namespace albora {

bool bridge_reachable(bool main_frame, std::string_view document_url) {
  return main_frame && is_app_url(document_url);
}

}  // namespace albora

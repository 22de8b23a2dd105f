/*
 * Decides by string comparison which requests may run commands, which addresses count as the app's
 * own, and which may open outside it.
 */
#include "shell/origin_rules.hpp"

#include <algorithm>
#include <cctype>

namespace albora {
namespace {

std::string lower_scheme(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return {};
  std::string scheme(url.substr(0, colon));
  for (char c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  }
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

}  // namespace

bool ipc_request_allowed(std::optional<std::string_view> referer, std::optional<std::string_view> origin) {
  if (!referer || !referer->starts_with(std::string(kAppOrigin) + "/")) return false;
  return !origin || *origin == kAppOrigin;
}

bool is_app_url(std::string_view url) {
  // "albora://app" itself, or followed by a path, query or fragment; never "albora://apple".
  if (!url.starts_with(kAppOrigin)) return false;
  const auto rest = url.substr(kAppOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool is_external_url(std::string_view url) {
  const std::string scheme = lower_scheme(url);
  return (scheme == "http" || scheme == "https") && url.substr(scheme.size()).starts_with("://");
}

std::string refused_url_text(std::string_view url) {
  return "Not allowed to open url " + std::string(url) + ": only http and https addresses open outside the app";
}

}  // namespace albora

#include <gtest/gtest.h>

#include "shell/origin_rules.hpp"

namespace albora {
namespace {

struct RequestCase {
  std::optional<std::string_view> referer;
  std::optional<std::string_view> origin;
  bool allowed;
};

TEST(OriginRulesTest, OnlyTheAppsOwnPageMayCallCommands) {
  const std::vector<RequestCase> cases = {
      {"albora://app/index.html", std::nullopt, true},           // the app's own fetch
      {"albora://app/", std::nullopt, true},
      {"albora://app/index.html", "albora://app", true},         // cors-mode from the app
      {std::nullopt, std::nullopt, false},                        // <img referrerpolicy=no-referrer>
      {"https://evil.example/", std::nullopt, false},             // foreign no-cors request
      {"https://evil.example/", "https://evil.example", false},   // foreign cors request
      {"albora://app/index.html", "https://evil.example", false}, // spoofed referer, honest origin
      {"albora://app/index.html", "null", false},                 // sandboxed frame
      {"albora://apple/index.html", std::nullopt, false},         // look-alike host
      {"albora://app", std::nullopt, false},                      // no path: not the page
      {"", std::nullopt, false},
      {"albora://app/index.html", "", false},
      {"albora://app/index.html", "albora://app/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ipc_request_allowed(c.referer, c.origin), c.allowed)
        << "referer=" << c.referer.value_or("<none>") << " origin=" << c.origin.value_or("<none>");
  }
}

TEST(OriginRulesTest, AppUrls) {
  for (std::string_view url : {"albora://app", "albora://app/", "albora://app/index.html", "albora://app/?x", "albora://app#a"})
    EXPECT_TRUE(is_app_url(url)) << url;
  for (std::string_view url : {"albora://apple/", "albora://app.evil/", "https://app/", "albora-file://localhost/x", "about:blank"})
    EXPECT_FALSE(is_app_url(url)) << url;
}

TEST(OriginRulesTest, ExternalUrlsAreWebAddressesOnly) {
  for (std::string_view url : {"https://example.com/a?b", "http://example.com", "HTTPS://EXAMPLE.COM"})
    EXPECT_TRUE(is_external_url(url)) << url;
  for (std::string_view url : {"mailto:a@b.c", "tel:+4930123", "file:///etc/passwd", "javascript:alert(1)", "albora://app/", "ftp://x", "https:example.com",
                               "smb://server/share", "", "example.com", "data:text/html,x"})
    EXPECT_FALSE(is_external_url(url)) << url;
}

}  // namespace
}  // namespace albora

// Where the proof service lives. The addresses are settings of the installation, never built
// in: ALBORA_PROOF_SITE is the site base (public album pages; the album interface is its
// "/api/v1"), ALBORA_PROOF_API the account interface, which defaults to the site base.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace albora {

struct ProofAddresses {
  std::string site_base;         // "https://proofs.example.org", no trailing slash
  std::string account_api_base;  // sign-in, token exchange, sign-out

  bool configured() const { return !site_base.empty() && !account_api_base.empty(); }
  std::string album_api_base() const { return site_base + "/api/v1"; }
};

// The addresses from two texts (either may be absent). A text that is not an http or https
// address counts as absent; trailing slashes go.
ProofAddresses proof_addresses_from(std::optional<std::string_view> site, std::optional<std::string_view> account_api);
ProofAddresses proof_addresses_from_environment();

// "scheme://host[:port]" of an http or https address, lower case; empty when the text is not
// such an address.
std::string address_origin(std::string_view url);

// Whether a token or password may travel to this address: https, or plain http to this
// computer itself (localhost, 127.0.0.0/8, [::1]), which is a development service.
bool is_secure_or_loopback(std::string_view url);

}  // namespace albora

/*
 * Normalises the service addresses and decides which ones may carry secrets. Configured texts are
 * trimmed, tested through address_origin and stripped of trailing slashes, so that request paths
 * can simply be appended. The secrecy test works on the same origin text, which means both share
 * one idea of a valid address. A rejected address is reported as empty text or false, not as an
 * exception.
 */
#include "output/proof/proof_addresses.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace albora {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string base_of(std::optional<std::string_view> text) {
  if (!text) return {};
  std::string_view t = *text;
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  // The origin serves only as a validity test here; the base keeps its path and its original
  // letter case.
  if (address_origin(t).empty()) return {};
  // A query or fragment would end up in the middle of every request address.
  if (t.find_first_of("?#") != std::string_view::npos) return {};
  while (!t.empty() && t.back() == '/') t.remove_suffix(1);
  return std::string(t);
}

std::optional<std::string_view> env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string_view(value);
}

}  // namespace

std::string address_origin(std::string_view url) {
  std::string_view scheme;
  const std::string head = lower(url.substr(0, 8));
  if (head.rfind("https://", 0) == 0) {
    scheme = "https://";
  } else if (head.rfind("http://", 0) == 0) {
    scheme = "http://";
  } else {
    return {};
  }
  std::string_view rest = url.substr(scheme.size());
  // Without a delimiter the search gives npos, and substr then takes the whole rest as the
  // authority.
  const std::size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  // Credentials in an address would let "https://trusted@evil" look like the trusted host.
  if (authority.empty() || authority.find('@') != std::string_view::npos) return {};
  for (unsigned char c : authority) {
    if (std::isspace(c) || c < 0x20 || c == '\\') return {};
  }
  return std::string(scheme) + lower(authority);
}

bool is_secure_or_loopback(std::string_view url) {
  const std::string origin = address_origin(url);
  if (origin.starts_with("https://")) return true;
  if (!origin.starts_with("http://")) return false;
  const std::string_view authority = std::string_view(origin).substr(7);
  std::string_view host;
  if (authority.starts_with("[")) {
    // The brackets stay on for now: "[::1]:8080" gives "[::1]". With no closing bracket, npos + 1
    // wraps to 0 and the host is empty, so the address is refused.
    host = authority.substr(0, authority.find(']') + 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  if (host == "localhost") return true;
  // The address parser takes an IPv6 literal without its brackets.
  if (host.starts_with("[") && host.ends_with("]")) host = host.substr(1, host.size() - 2);
  // Only a literal address counts: a name is looked up, and could lead anywhere.
  GInetAddress* address = g_inet_address_new_from_string(std::string(host).c_str());
  if (!address) return false;
  const bool loopback = g_inet_address_get_is_loopback(address);
  g_object_unref(address);
  return loopback;
}

ProofAddresses proof_addresses_from(std::optional<std::string_view> site, std::optional<std::string_view> account_api) {
  ProofAddresses out;
  out.site_base = base_of(site);
  out.account_api_base = base_of(account_api);
  // The fallback also applies when the account text was given but rejected. If the site is missing
  // too, both stay empty and configured() is false.
  if (out.account_api_base.empty()) out.account_api_base = out.site_base;
  return out;
}

ProofAddresses proof_addresses_from_environment() {
  return proof_addresses_from(env("ALBORA_PROOF_SITE"), env("ALBORA_PROOF_API"));
}

}  // namespace albora

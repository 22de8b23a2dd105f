// Where the account token is kept: the desktop keyring through libsecret, or only memory when
// there is no keyring. The token never goes to the page, the preferences or a log.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace albora {

class TokenStore {
 public:
  virtual ~TokenStore() = default;
  virtual std::optional<std::string> load() = 0;
  virtual void save(const std::string& token) = 0;
  virtual void clear() = 0;
};

class MemoryTokenStore : public TokenStore {
 public:
  std::optional<std::string> load() override;
  void save(const std::string& token) override;
  void clear() override;

 private:
  std::mutex mutex_;
  std::optional<std::string> token_;
};

// The keyring entry belongs to one account service (its address is an attribute), so
// switching services never sends one service's token to another. When the keyring cannot be
// reached the token stays in memory for the life of the process.
std::unique_ptr<TokenStore> make_keyring_token_store(const std::string& account_api_base);

}  // namespace albora

/*
 * Keeps one account token, either in memory alone or in the keyring with memory as the fallback.
 * The keyring store starts with use_keyring_ set; the first failed load or save clears it for
 * good, and from then on load and save touch only memory_. Each operation holds the store's mutex
 * throughout, including the blocking libsecret call, so threads sharing a store take turns.
 */
#include "output/proof/proof_token_store.hpp"

#include <libsecret/secret.h>

namespace albora {

std::optional<std::string> MemoryTokenStore::load() {
  std::lock_guard lock(mutex_);
  return token_;
}

void MemoryTokenStore::save(const std::string& token) {
  std::lock_guard lock(mutex_);
  token_ = token;
}

void MemoryTokenStore::clear() {
  std::lock_guard lock(mutex_);
  token_.reset();
}

namespace {

// Load, save and clear have to use this same schema and attribute name, or they would not find
// each other's entry. The null name ends the attribute list.
const SecretSchema* token_schema() {
  static const SecretSchema schema = {
      "org.albora.Albora.ProofAccount",
      SECRET_SCHEMA_NONE,
      {{"account-api", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

class KeyringTokenStore : public TokenStore {
 public:
  explicit KeyringTokenStore(std::string service) : service_(std::move(service)) {}

  std::optional<std::string> load() override {
    std::lock_guard lock(mutex_);
    if (!use_keyring_) return memory_;
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(token_schema(), nullptr, &error, "account-api", service_.c_str(), nullptr);
    // An error means the keyring could not be asked, so the store moves to memory. A null secret
    // without an error only means that nothing is stored, and the keyring stays in use.
    if (error) {
      g_error_free(error);
      use_keyring_ = false;
      return memory_;
    }
    if (!secret) return std::nullopt;
    std::string token(secret);
    secret_password_free(secret);
    return token;
  }

  void save(const std::string& token) override {
    std::lock_guard lock(mutex_);
    if (!use_keyring_) {
      memory_ = token;
      return;
    }
    GError* error = nullptr;
    // Storing under the same attribute value replaces the earlier entry, so a service has one
    // token at a time.
    const gboolean stored = secret_password_store_sync(token_schema(), SECRET_COLLECTION_DEFAULT, "Albora proof account",
                                                       token.c_str(), nullptr, &error, "account-api", service_.c_str(), nullptr);
    if (error) g_error_free(error);
    // Without a keyring the token stays usable for this run only; the next start asks for a
    // sign-in again.
    if (!stored) {
      use_keyring_ = false;
      memory_ = token;
    }
  }

  void clear() override {
    std::lock_guard lock(mutex_);
    // Both places are cleared whatever use_keyring_ says: an entry may have been stored before the
    // store moved to memory.
    memory_.reset();
    GError* error = nullptr;
    secret_password_clear_sync(token_schema(), nullptr, &error, "account-api", service_.c_str(), nullptr);
    if (error) g_error_free(error);
  }

 private:
  std::mutex mutex_;
  std::string service_;
  bool use_keyring_ = true;
  std::optional<std::string> memory_;
};

}  // namespace

std::unique_ptr<TokenStore> make_keyring_token_store(const std::string& account_api_base) {
  return std::make_unique<KeyringTokenStore>(account_api_base);
}

}  // namespace albora

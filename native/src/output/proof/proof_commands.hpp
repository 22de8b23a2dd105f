// The proof publishing commands: sign-in and sign-out, the token exchange, the album list and
// the revision steps. The page drives the run; the account token and the album-interface
// token stay here, and so do the upload addresses, so the bridge cannot be used to send
// requests anywhere the service did not name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "output/proof/proof_addresses.hpp"
#include "output/proof/proof_http.hpp"
#include "output/proof/proof_replies.hpp"
#include "output/proof/proof_token_store.hpp"
#include "shell/dispatcher.hpp"

namespace albora {

using HttpSender = std::function<HttpResponse(const HttpRequest&, GCancellable*)>;

// What the proof commands share for the life of the process.
class ProofSession {
 public:
  ProofSession(ProofAddresses addresses, std::unique_ptr<TokenStore> tokens, HttpSender send);
  ~ProofSession();
  ProofSession(const ProofSession&) = delete;
  ProofSession& operator=(const ProofSession&) = delete;

  const ProofAddresses& addresses() const { return addresses_; }
  TokenStore& tokens() { return *tokens_; }
  HttpResponse send(const HttpRequest& request, GCancellable* cancellable) const { return send_(request, cancellable); }

  std::optional<std::string> api_token();
  void set_api_token(std::optional<std::string> token);

  // A run's cancellable (a new reference, or null without a run), or CommandError("Upload
  // cancelled") once the run was cancelled.
  GCancellable* join_run(const std::optional<std::string>& run);
  void cancel_run(const std::string& run);
  void end_run(const std::string& run);

  struct Upload {
    std::string revision_uuid;
    SignedSpread spread;
  };
  void remember_upload(const std::string& revision_uuid, const SignedSpread& spread);
  std::optional<Upload> upload(const std::string& spread_uuid);
  void forget_revision(const std::string& revision_uuid);

 private:
  ProofAddresses addresses_;
  std::unique_ptr<TokenStore> tokens_;
  HttpSender send_;
  std::mutex mutex_;
  std::optional<std::string> api_token_;
  std::map<std::string, GCancellable*> runs_;
  std::set<std::string> cancelled_runs_;
  std::map<std::string, Upload> uploads_;
};

// The session of this installation: addresses from the environment, the token in the keyring.
std::shared_ptr<ProofSession> make_desktop_proof_session();

void register_proof_commands(CommandTable& table, std::shared_ptr<ProofSession> session);

inline constexpr const char* kUploadCancelledText = "Upload cancelled";

}  // namespace albora

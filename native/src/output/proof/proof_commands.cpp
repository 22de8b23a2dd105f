/*
 * Takes an album proof from sign-in to a committed revision, one command per step. The stored
 * account token is exchanged for an album token, which album_request then attaches to each album
 * call. Within a revision the order is start, sign a spread, store its images, register it, and
 * commit; signing leaves an upload record in the session that storing and registering look up.
 * Runs tie requests together so that one cancel stops them all. The session's mutex covers the
 * album token, runs and uploads, but not the token store.
 */
#include "output/proof/proof_commands.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>

#include "output/proof/proof_thumbnail.hpp"
#include "shell/args.hpp"

namespace albora {

namespace {

constexpr const char* kSignInFirst = "Sign in before uploading a proof.";
constexpr const char* kAuthorizeAgain = "Could not authorize the proof upload. Please sign in again.";
constexpr const char* kNotAuthorized = "Proof upload is not authorized. Please reopen Export.";
constexpr const char* kNotConfigured = "No proof service is configured (ALBORA_PROOF_SITE).";

// Drops the reference join_run hands out on every way out of a command, exceptions included. It
// stays null when the call names no run.
struct CancellableRef {
  GCancellable* ptr = nullptr;
  ~CancellableRef() {
    if (ptr) g_object_unref(ptr);
  }
};

std::string trimmed(std::string text) {
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  // base() of the reverse iterator points just past the last non-blank character. Text of blanks
  // only is already empty after the first erase, so this one removes nothing.
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  return text;
}

// A null body leaves has_body false and sets no content type, which is how both the GET requests
// and the bodiless POST that starts a revision are made.
HttpRequest json_request(std::string method, std::string url, const Json* body) {
  HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  if (body) {
    const std::string text = body->dump();
    request.body.assign(text.begin(), text.end());
    request.content_type = "application/json";
    request.has_body = true;
  }
  request.headers.emplace_back("Accept", "application/json");
  return request;
}

// Identifiers from the page become part of a request path, so one that path_segment turns down is
// reported as an invalid argument before any request is built.
std::string segment(const Call& call, std::string_view key) {
  auto out = path_segment(arg_string(call, key));
  if (!out) throw CommandError{invalid_args_text(key, call.name, "not an identifier")};
  return *out;
}

void require_configured(ProofSession& session) {
  if (!session.addresses().configured()) throw CommandError{kNotConfigured};
}

// The status travels with the record because the later reply checks take it as well.
struct AlbumReply {
  Json record;
  int status;
};

// One request to the album interface with the album-interface token, inside the call's run.
AlbumReply album_request(ProofSession& session, const Call& call, const std::string& method, const std::string& path,
                   const Json* body) {
  require_configured(session);
  // This is the token authorize obtained, not the account token, so being signed in is not enough
  // to reach the album interface.
  const auto token = session.api_token();
  if (!token) throw CommandError{kNotAuthorized};
  HttpRequest request = json_request(method, session.addresses().album_api_base() + path, body);
  request.headers.emplace_back("Authorization", "Bearer " + *token);
  request.headers.emplace_back("Cache-Control", "no-cache");
  // A run that was already cancelled throws here, before anything is sent. The throw is outside
  // the try block but is already a CommandError, so it needs no translation.
  CancellableRef cancellable{session.join_run(arg_optional_string(call, "run"))};
  try {
    const HttpResponse response = session.send(request, cancellable.ptr);
    return {accepted_record(response.status, response.body), response.status};
  } catch (const HttpFailure& failure) {
    // A request stopped midway reports the same text as one refused by join_run, so the page sees
    // a single wording for a cancelled upload.
    throw CommandError{failure.cancelled ? kUploadCancelledText : failure.text};
  } catch (const ReplyError& error) {
    throw CommandError{error.text};
  }
}

// Turns a ReplyError into the CommandError callers expect. It is needed for checks on a record's
// contents, which run after album_request has returned and so outside its own catch clauses.
template <typename F>
auto checked(F&& check) {
  try {
    return check();
  } catch (const ReplyError& error) {
    throw CommandError{error.text};
  }
}

std::string album_path(const Call& call) { return "/admin/albums/" + segment(call, "uuid"); }

// The account record of a sign-in reply: under `account` or `user`, or the reply itself.
Json account_summary(const Json& record) {
  // Starts at the reply itself, so a record with neither key, or with a non-object under them, is
  // read at its top level. When both hold objects, "account" wins.
  const Json* source = &record;
  for (const char* key : {"account", "user"}) {
    auto it = record.find(key);
    if (it != record.end() && it->is_object()) {
      source = &*it;
      break;
    }
  }
  Json out = Json::object();
  for (const char* key : {"name", "email"}) {
    auto it = source->find(key);
    // Both keys are always present in the result; a missing or non-text value becomes an empty
    // string.
    out[key] = it != source->end() && it->is_string() ? it->get<std::string>() : std::string();
  }
  return out;
}

// Expected failures come back as a reply with ok false, so the page can tell an insecure address,
// an unreachable service and a refused sign-in apart. A missing configuration or argument still
// throws.
Reply sign_in(ProofSession& session, const Call& call) {
  require_configured(session);
  // The password and the token it earns cross only https (or stay on this computer).
  if (!is_secure_or_loopback(session.addresses().account_api_base) || !is_secure_or_loopback(session.addresses().site_base)) {
    return Json{{"ok", false}, {"error", "insecure_service"}};
  }
  // The address is trimmed of surrounding blanks, but the password goes as typed, since blanks may
  // belong to it.
  const Json body = {{"email", trimmed(arg_string(call, "email"))}, {"password", arg_string(call, "password")}};
  HttpRequest request = json_request("POST", session.addresses().account_api_base + "/app-login.php", &body);
  HttpResponse response;
  try {
    response = session.send(request, nullptr);
  } catch (const HttpFailure&) {
    return Json{{"ok", false}, {"unreachable", true}};
  }
  const Json record = reply_record(response.body);
  auto ok = record.find("ok");
  auto token = record.find("token");
  // A 2xx status alone does not count: the record must also hold a boolean true under "ok" and a
  // non-empty text token. The type tests come before get, which throws on a value of another type.
  const bool accepted = response.status >= 200 && response.status <= 299 && ok != record.end() && ok->is_boolean() &&
                        ok->get<bool>() && token != record.end() && token->is_string() && !token->get_ref<const std::string&>().empty();
  if (!accepted) {
    auto error = record.find("error");
    return Json{{"ok", false}, {"error", error != record.end() && error->is_string() ? error->get<std::string>() : ""}};
  }
  session.tokens().save(token->get<std::string>());
  // An album token from an earlier sign-in may belong to another account. Clearing it makes album
  // calls fail until authorize runs again.
  session.set_api_token(std::nullopt);
  return Json{{"ok", true}, {"account", account_summary(record)}};
}

Reply sign_out(ProofSession& session, const Call&) {
  // Loaded before the store is cleared, because the logout request has to name the token. Local
  // state goes first so that an unreachable service cannot keep the user signed in here.
  const auto token = session.tokens().load();
  session.tokens().clear();
  session.set_api_token(std::nullopt);
  if (token && session.addresses().configured()) {
    const Json body = {{"token", *token}};
    try {
      (void)session.send(json_request("POST", session.addresses().account_api_base + "/app-logout.php", &body), nullptr);
    } catch (const HttpFailure&) {
      // The token is gone here; the service lets it expire.
    }
  }
  return Json(nullptr);
}

Reply adopt_token(ProofSession& session, const Call& call) {
  const std::string token = arg_string(call, "token");
  // An already stored token wins, so repeating this call or making it after a sign-in changes
  // nothing.
  if (!token.empty() && !session.tokens().load()) session.tokens().save(token);
  return Json(nullptr);
}

Reply status(ProofSession& session, const Call&) {
  return Json{{"configured", session.addresses().configured()},
              {"signedIn", session.tokens().load().has_value()},
              {"siteBase", session.addresses().site_base}};
}

Reply authorize(ProofSession& session, const Call&) {
  require_configured(session);
  // Cleared before the exchange, so that a failed attempt leaves no older token behind for
  // album_request to use.
  session.set_api_token(std::nullopt);
  const auto token = session.tokens().load();
  if (!token) throw CommandError{kSignInFirst};
  const Json body = {{"token", *token}};
  HttpRequest request = json_request("POST", session.addresses().account_api_base + "/app-api-token.php", &body);
  request.headers.emplace_back("Authorization", "Bearer " + *token);
  try {
    const HttpResponse response = session.send(request, nullptr);
    const Json record = accepted_record(response.status, response.body);
    session.set_api_token(required_text(record, "api_token", response.status));
  } catch (const HttpFailure&) {
    // A failed connection and a refused or malformed reply both end in the same request to sign in
    // again.
    throw CommandError{kAuthorizeAgain};
  } catch (const ReplyError&) {
    throw CommandError{kAuthorizeAgain};
  }
  return Json(true);
}

Reply list_albums(ProofSession& session, const Call& call) {
  const AlbumReply reply = album_request(session, call, "GET", "/admin/albums", nullptr);
  const Json& record = reply.record;
  const int status = reply.status;
  return checked([&] { return checked_album_list(record, status); });
}

Reply create_album(ProofSession& session, const Call& call) {
  const std::string title = arg_string(call, "title");
  const Json body = {{"title", title}, {"client_name", title}, {"status", "active"}};
  const AlbumReply reply = album_request(session, call, "POST", "/admin/albums", &body);
  const Json& record = reply.record;
  const int status = reply.status;
  return Json{{"uuid", checked([&] { return required_text(record, "uuid", status); })}};
}

Reply read_album(ProofSession& session, const Call& call) {
  const AlbumReply reply = album_request(session, call, "GET", album_path(call), nullptr);
  const Json& record = reply.record;
  const int status = reply.status;
  return checked([&] {
    auto album = record.find("album");
    // A reply without the album is reported as a failed request; thrown as ReplyError, it leaves
    // through the translation in checked.
    if (album == record.end()) throw ReplyError{request_failed_text(status)};
    return checked_album(*album, status);
  });
}

Reply read_feedback(ProofSession& session, const Call& call) {
  const AlbumReply reply = album_request(session, call, "GET", album_path(call) + "/feedback", nullptr);
  const Json& record = reply.record;
  const int status = reply.status;
  return checked([&] { return checked_feedback(record, status); });
}

Reply start_revision(ProofSession& session, const Call& call) {
  const AlbumReply reply = album_request(session, call, "POST", album_path(call) + "/revisions/start", nullptr);
  const Json& record = reply.record;
  const int status = reply.status;
  return Json{{"revisionUuid", checked([&] { return required_text(record, "revision_uuid", status); })}};
}

Reply sign_spread(ProofSession& session, const Call& call) {
  const std::string revision = arg_string(call, "revisionUuid");
  const std::uint64_t index = arg_u64(call, "index");
  // The index counts from zero and the file name from one: index 0 gives "spread_1.jpg" with
  // sort_order 0.
  const Json body = {{"file_name", "spread_" + std::to_string(index + 1) + ".jpg"},
                     {"revision_uuid", revision},
                     {"sort_order", index}};
  const AlbumReply reply = album_request(session, call, "POST", album_path(call) + "/spreads/sign", &body);
  const Json& record = reply.record;
  const int status = reply.status;
  const SignedSpread spread =
      checked([&] { return checked_signed_spread(record, status, session.addresses().album_api_base()); });
  // The page gets only the spread's identifier. The upload addresses and storage keys stay in the
  // session, where store_image and register_spread find them by that identifier.
  session.remember_upload(revision, spread);
  return Json{{"spreadUuid", spread.spread_uuid}};
}

Reply store_image(ProofSession& session, const Call& call) {
  const Bytes& bytes = require_body(call);
  const std::string* spread_uuid = header(call, "x-spread");
  const std::string* part = header(call, "x-part");
  const std::string* run = header(call, "x-run");
  // A missing header and an identifier that was not signed in this session, or has since been
  // forgotten, are refused alike.
  const auto upload = spread_uuid ? session.upload(*spread_uuid) : std::nullopt;
  if (!upload) throw CommandError{"invalid header x-spread"};
  const std::string_view which = part ? std::string_view(*part) : std::string_view();
  const bool thumb = which == "thumb";
  // Points into the local copy of the upload, so another command forgetting the revision meanwhile
  // does not disturb it. An unknown or absent part leaves it null.
  const std::string* url = which == "left"    ? &upload->spread.left_put
                           : which == "right" ? &upload->spread.right_put
                           : thumb            ? &upload->spread.thumb_put
                                              : nullptr;
  if (!url) throw CommandError{"invalid header x-part"};
  // The halves are JPEG and the thumbnail WebP, whatever the page sent.
  if (!(thumb ? is_webp_file(bytes) : is_jpeg_file(bytes))) throw CommandError{"Could not render proof image."};
  const std::string type = thumb ? "image/webp" : "image/jpeg";

  // Built by hand instead of with json_request because the body is image data. No Authorization
  // header is added, so neither token goes to the storage address.
  HttpRequest request;
  request.method = "PUT";
  request.url = *url;
  request.content_type = type;
  request.body = bytes;
  request.has_body = true;
  request.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");
  // The body is taken up by the image, so the run comes as a header here and not as an argument.
  CancellableRef cancellable{session.join_run(run ? std::optional<std::string>(*run) : std::nullopt)};
  HttpResponse response;
  try {
    response = session.send(request, cancellable.ptr);
  } catch (const HttpFailure& failure) {
    throw CommandError{failure.cancelled ? kUploadCancelledText : failure.text};
  }
  if (response.status < 200 || response.status > 299) {
    throw CommandError{"Storage upload failed (" + std::to_string(response.status) + ")"};
  }
  return Json(nullptr);
}

Reply register_spread(ProofSession& session, const Call& call) {
  const std::string revision = arg_string(call, "revisionUuid");
  const auto upload = session.upload(arg_string(call, "spreadUuid"));
  // The revision must be the one the spread was signed for; otherwise keys from one revision could
  // be registered under another.
  if (!upload || upload->revision_uuid != revision) throw CommandError{invalid_args_text("spreadUuid", call.name, "not signed")};
  const Json body = {{"revision_uuid", revision},
                     {"spread_uuid", upload->spread.spread_uuid},
                     {"left_key", upload->spread.left_key},
                     {"right_key", upload->spread.right_key},
                     {"thumb_key", upload->spread.thumb_key},
                     {"spread_width", arg_u64(call, "spreadWidth")},
                     {"spread_height", arg_u64(call, "spreadHeight")},
                     {"file_size", arg_u64(call, "fileSize")}};
  // The reply record is not needed, but the call still throws on a failed request or a rejected
  // reply.
  album_request(session, call, "POST", album_path(call) + "/spreads/register", &body);
  return Json(nullptr);
}

Reply commit_revision(ProofSession& session, const Call& call) {
  const std::string revision = arg_string(call, "revisionUuid");
  const Json body = {{"revision_uuid", revision}, {"expected_count", arg_u64(call, "expectedCount")}};
  album_request(session, call, "POST", album_path(call) + "/revisions/commit", &body);
  // Reached only after the commit was accepted. If it fails, the upload records remain and the
  // spreads can still be stored or registered.
  session.forget_revision(revision);
  return Json(nullptr);
}

Reply discard_revision(ProofSession& session, const Call& call) {
  const std::string revision = arg_string(call, "revisionUuid");
  // Forgotten before the request, so the local records go even if the service cannot be reached or
  // the identifier does not fit a path.
  session.forget_revision(revision);
  auto revision_segment = path_segment(revision);
  if (!revision_segment) return Json(nullptr);
  try {
    album_request(session, call, "DELETE", album_path(call) + "/revisions/" + *revision_segment, nullptr);
  } catch (const CommandError&) {
    // A revision that cannot be discarded was never committed: the album keeps its last one.
  }
  return Json(nullptr);
}

Reply encode_thumbnail(const Call& call) {
  const Bytes& body = require_body(call);
  auto number = [&](const char* name) {
    const std::string* text = header(call, name);
    std::uint32_t value = 0;
    if (text) {
      try {
        const unsigned long parsed = std::stoul(*text);
        // stoul accepts leading blanks, signs, leading zeros and trailing text, so the number is
        // written back and compared: "007" gives "7" and is refused. Text without digits or out of
        // range throws, which leaves value at 0, the mark for invalid.
        if (parsed >= 1 && parsed <= 16383 && std::to_string(parsed) == *text) value = static_cast<std::uint32_t>(parsed);
      } catch (...) {
      }
    }
    if (!value) throw CommandError{std::string("invalid header ") + name};
    return value;
  };
  const std::uint32_t width = number("x-width");
  const std::uint32_t height = number("x-height");
  // The encoder is given no length, so the body must match exactly: 200 × 100 pixels need 80000
  // bytes.
  if (body.size() != static_cast<std::size_t>(width) * height * 4) throw CommandError{"Could not render proof image."};
  return Reply::bytes(encode_webp_thumbnail(body.data(), width, height, 82.0f));
}

}  // namespace

ProofSession::ProofSession(ProofAddresses addresses, std::unique_ptr<TokenStore> tokens, HttpSender send)
    : addresses_(std::move(addresses)), tokens_(std::move(tokens)), send_(std::move(send)) {}

ProofSession::~ProofSession() {
  // Releases the map's own reference for each run that was not ended.
  for (auto& [_, cancellable] : runs_) g_object_unref(cancellable);
}

std::optional<std::string> ProofSession::api_token() {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so a request keeps its token even if a sign-out clears the
  // session's meanwhile.
  return api_token_;
}

void ProofSession::set_api_token(std::optional<std::string> token) {
  std::lock_guard lock(mutex_);
  api_token_ = std::move(token);
}

GCancellable* ProofSession::join_run(const std::optional<std::string>& run) {
  if (!run) return nullptr;
  std::lock_guard lock(mutex_);
  // The cancelled mark is checked before a cancellable is looked up or made, so later requests of
  // a cancelled run are refused until end_run removes the mark.
  if (cancelled_runs_.count(*run)) throw CommandError{kUploadCancelledText};
  // The first request of a run creates the cancellable and later ones share it, which lets one
  // cancel reach them all.
  auto [it, added] = runs_.try_emplace(*run, nullptr);
  if (added) it->second = g_cancellable_new();
  // The map keeps its reference and the caller gets another to release. A request can therefore
  // outlast end_run without losing its cancellable.
  return G_CANCELLABLE(g_object_ref(it->second));
}

void ProofSession::cancel_run(const std::string& run) {
  GCancellable* cancellable = nullptr;
  {
    std::lock_guard lock(mutex_);
    // Recorded even when no request has joined yet, so a cancel that arrives ahead of the first
    // upload still stops it.
    cancelled_runs_.insert(run);
    auto it = runs_.find(run);
    if (it != runs_.end()) cancellable = G_CANCELLABLE(g_object_ref(it->second));
  }
  if (cancellable) {
    // Cancelling runs the connected handlers at once on this thread, so it happens outside the
    // lock. The extra reference keeps the object alive if end_run removes the run in between.
    g_cancellable_cancel(cancellable);
    g_object_unref(cancellable);
  }
}

void ProofSession::end_run(const std::string& run) {
  std::lock_guard lock(mutex_);
  // Removes the cancelled mark as well, after which the same run name starts afresh. Ending a run
  // does not cancel requests still under way, and an unknown name is harmless.
  cancelled_runs_.erase(run);
  auto it = runs_.find(run);
  if (it == runs_.end()) return;
  g_object_unref(it->second);
  runs_.erase(it);
}

void ProofSession::remember_upload(const std::string& revision_uuid, const SignedSpread& spread) {
  std::lock_guard lock(mutex_);
  // Signing that yields the same spread identifier again replaces the earlier record, so the
  // newest addresses and keys apply.
  uploads_[spread.spread_uuid] = Upload{revision_uuid, spread};
}

std::optional<ProofSession::Upload> ProofSession::upload(const std::string& spread_uuid) {
  std::lock_guard lock(mutex_);
  auto it = uploads_.find(spread_uuid);
  if (it == uploads_.end()) return std::nullopt;
  // Hands out a copy, since a reference into the map could dangle once the lock is released.
  return it->second;
}

void ProofSession::forget_revision(const std::string& revision_uuid) {
  std::lock_guard lock(mutex_);
  std::erase_if(uploads_, [&](const auto& entry) { return entry.second.revision_uuid == revision_uuid; });
}

std::shared_ptr<ProofSession> make_desktop_proof_session() {
  ProofAddresses addresses = proof_addresses_from_environment();
  // Must come before the addresses are moved into the session, because the token store is made
  // from the account base.
  auto tokens = make_keyring_token_store(addresses.account_api_base);
  return std::make_shared<ProofSession>(std::move(addresses), std::move(tokens),
                                        [](const HttpRequest& r, GCancellable* c) { return send_http(r, c); });
}

void register_proof_commands(CommandTable& table, std::shared_ptr<ProofSession> session) {
  // The stored command holds the shared session, which thus lives as long as the table's entries.
  // The table reference is used only while registering and is not kept in them.
  auto task = [&table, session](const char* name, Reply (*command)(ProofSession&, const Call&)) {
    table.add(name, Mode::Task, [session, command](const Call& call, Services&) { return command(*session, call); });
  };
  task("proof_status", status);
  task("proof_sign_in", sign_in);
  task("proof_sign_out", sign_out);
  task("proof_adopt_token", adopt_token);
  task("proof_authorize", authorize);
  task("proof_list_albums", list_albums);
  task("proof_create_album", create_album);
  task("proof_read_album", read_album);
  task("proof_read_feedback", read_feedback);
  task("proof_start_revision", start_revision);
  task("proof_sign_spread", sign_spread);
  task("proof_store_image", store_image);
  task("proof_register_spread", register_spread);
  task("proof_commit_revision", commit_revision);
  task("proof_discard_revision", discard_revision);
  table.add("encode_proof_thumbnail", Mode::Task, [](const Call& call, Services&) { return encode_thumbnail(call); });
  // Inline: a cancel must not wait behind the uploads it stops.
  table.add("proof_cancel", Mode::Inline, [session](const Call& call, Services&) {
    session->cancel_run(arg_string(call, "run"));
    return Reply(Json(nullptr));
  });
  // Belongs after the run's last request: ending earlier lets a late request create a fresh
  // cancellable, and an earlier cancel no longer reaches it.
  table.add("proof_end_run", Mode::Inline, [session](const Call& call, Services&) {
    session->end_run(arg_string(call, "run"));
    return Reply(Json(nullptr));
  });
}

}  // namespace albora

/*
 * Drives the proof upload commands through a command table against a scripted service, checking
 * the replies given to the page and the requests sent out. Signing in stores an account token,
 * authorizing trades it for an API token, and the album, revision and spread commands then use
 * that API token. The fixture's transport takes one queued reply for each request and records the
 * request, so a test queues its replies before the calls that use them. Tokens, signed spreads and
 * cancelled runs live in the session and carry over from one call to the next.
 */
#include <gtest/gtest.h>

#include <deque>

#include "output/proof/proof_commands.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/services.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

using testing::body_call;
using testing::json_call;

// A loopback address, so the session accepts plain http for the password and the tokens.
constexpr const char* kSite = "http://127.0.0.1:8123";

// The upload addresses mix plain http on loopback with https on another host; signing must accept
// both kinds.
const std::string kSigned = R"({"spread_uuid":"sp1","left_key":"k/l","right_key":"k/r","thumb_key":"k/t",
  "left_put":"http://127.0.0.1:8123/put/l?sig=a","right_put":"https://storage.example/r?sig=b",
  "thumb_put":"http://127.0.0.1:8123/put/t?sig=c"})";

// The service as a list of replies, one a request, and a record of what was sent.
class ProofCommandsTest : public ::testing::Test {
 protected:
  // The raw pointer is taken before the store moves into the session, which owns it from then on.
  // Tests use it to look at or plant the account token without going through a command.
  ProofCommandsTest() {
    auto store = std::make_unique<MemoryTokenStore>();
    tokens = store.get();
    session = std::make_shared<ProofSession>(proof_addresses_from(kSite, std::nullopt), std::move(store),
                                             [this](const HttpRequest& r, GCancellable*) {
                                               // Recorded before the queue is looked at, so a
                                               // request that gets no reply still counts as sent.
                                               sent.push_back(r);
                                               // An empty queue plays a service that cannot be
                                               // reached; the false marks the failure as not
                                               // cancelled.
                                               if (replies.empty()) throw HttpFailure{"Could not connect", false};
                                               HttpResponse out = replies.front();
                                               replies.pop_front();
                                               return out;
                                             });
    register_proof_commands(table, session);
  }

  Reply call(const std::string& name, Json args = Json::object()) { return table.dispatch(json_call(name, std::move(args)), services); }
  void reply(int status, std::string body) { replies.push_back({status, std::move(body)}); }
  // Leaves the session with both tokens and one request already in the record, so tests look at
  // sent.back() or compare with an earlier count. A failed ASSERT here returns only from this
  // helper, not from the test that called it.
  void authorized() {
    tokens->save("account-secret");
    reply(200, R"({"api_token":"album-secret"})");
    ASSERT_TRUE(call("proof_authorize").is_json());
  }
  std::string body_of(const HttpRequest& r) const { return std::string(r.body.begin(), r.body.end()); }
  // The name must match in case as well. A missing header gives an empty string, which is how a
  // test shows that no Authorization was sent.
  static std::string header_of(const HttpRequest& r, const std::string& name) {
    for (const auto& [n, v] : r.headers)
      if (n == name) return v;
    return "";
  }

  CommandTable table;
  ScriptedPlatform platform;
  Services services{platform};
  // Borrowed from the session; valid only while the session lives.
  MemoryTokenStore* tokens = nullptr;
  std::shared_ptr<ProofSession> session;
  std::deque<HttpResponse> replies;
  std::vector<HttpRequest> sent;
};

TEST_F(ProofCommandsTest, SignInKeepsTheTokenAndGivesThePageOnlyNameAndEmail) {
  reply(200, R"({"ok":true,"token":"account-secret","account":{"name":"Ada Lovelace","email":"ada@example.org","token":"account-secret"}})");
  // The spaces around the email are trimmed before it is sent. The service repeats its token
  // inside the account object, and the reply to the page must have dropped both copies.
  const Reply r = call("proof_sign_in", {{"email", "  ada@example.org "}, {"password", "pw"}});
  ASSERT_TRUE(r.is_json()) << r.error();
  EXPECT_EQ(r.json(), Json::parse(R"({"ok":true,"account":{"name":"Ada Lovelace","email":"ada@example.org"}})"));
  EXPECT_EQ(tokens->load(), "account-secret");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].url, std::string(kSite) + "/app-login.php");
  EXPECT_EQ(Json::parse(body_of(sent[0])), Json::parse(R"({"email":"ada@example.org","password":"pw"})"));
}

// Builds its own session for each case, because the fixture's site is fixed. In the last two cases
// one of the two addresses is https and the other is not, and sign-in is still refused: both must
// qualify.
TEST(ProofSignInTest, APasswordGoesOnlyOverHttpsOrToThisComputer) {
  struct Case {
    const char* site;
    const char* account_api;
    bool sent;
  };
  for (const Case c : {Case{"https://proofs.example.org", nullptr, true}, Case{"http://127.0.0.1:8123", nullptr, true},
                       Case{"http://proofs.example.org", nullptr, false},
                       Case{"https://proofs.example.org", "http://accounts.example.org", false},
                       Case{"http://proofs.example.org", "https://accounts.example.org", false}}) {
    std::vector<HttpRequest> sent;
    auto session = std::make_shared<ProofSession>(
        proof_addresses_from(c.site, c.account_api ? std::optional<std::string_view>(c.account_api) : std::nullopt),
        std::make_unique<MemoryTokenStore>(), [&sent](const HttpRequest& r, GCancellable*) {
          sent.push_back(r);
          return HttpResponse{200, R"({"ok":true,"token":"account-secret"})"};
        });
    CommandTable table;
    register_proof_commands(table, session);
    ScriptedPlatform platform;
    Services services{platform};
    const Reply r = table.dispatch(json_call("proof_sign_in", {{"email", "ada@example.org"}, {"password", "pw"}}), services);
    ASSERT_TRUE(r.is_json()) << r.error();
    // The refusal has to come before the transport is called; an error after sending would already
    // have given the password away.
    EXPECT_EQ(sent.size(), c.sent ? 1u : 0u) << c.site;
    if (!c.sent) {
      EXPECT_EQ(r.json(), Json::parse(R"({"ok":false,"error":"insecure_service"})")) << c.site;
    }
  }
}

TEST_F(ProofCommandsTest, SignInFailuresReturnTheServicesErrorCode) {
  struct Case {
    int status;
    std::string body;
    Json expected;
  };
  // A 200 status is not enough to be signed in. Without a token, or with ok as the string "true"
  // instead of a boolean, the sign-in fails with an empty error code, as does a body that is not
  // JSON.
  const Case cases[] = {
      {401, R"({"ok":false,"error":"invalid_credentials"})", {{"ok", false}, {"error", "invalid_credentials"}}},
      {403, R"({"ok":false,"error":"suspended"})", {{"ok", false}, {"error", "suspended"}}},
      {200, R"({"ok":false,"error":"email_unverified"})", {{"ok", false}, {"error", "email_unverified"}}},
      {200, R"({"ok":true})", {{"ok", false}, {"error", ""}}},
      {200, R"({"ok":"true","token":"t"})", {{"ok", false}, {"error", ""}}},
      {500, "<html>", {{"ok", false}, {"error", ""}}},
  };
  for (const auto& c : cases) {
    reply(c.status, c.body);
    const Reply r = call("proof_sign_in", {{"email", "a@b"}, {"password", "x"}});
    ASSERT_TRUE(r.is_json());
    EXPECT_EQ(r.json(), c.expected) << c.body;
    // A failed sign-in must leave nothing in the store, or a later authorization would start from
    // it.
    EXPECT_FALSE(tokens->load()) << c.body;
  }
  // No reply at all: the service cannot be reached.
  EXPECT_EQ(call("proof_sign_in", {{"email", "a@b"}, {"password", "x"}}).json(), Json::parse(R"({"ok":false,"unreachable":true})"));
}

TEST_F(ProofCommandsTest, AuthorizationNeedsAStoredTokenAndAnApiToken) {
  EXPECT_EQ(call("proof_authorize").error(), "Sign in before uploading a proof.");
  // With no account token the command stops before the transport.
  EXPECT_TRUE(sent.empty());
  tokens->save("account-secret");
  // Three ways to fail: a refusing status, a reply without api_token, and an api_token that is a
  // number. The page gets the same text for all three, not the service's own "expired".
  for (const auto& [status, body] : std::vector<std::pair<int, std::string>>{{401, R"({"error":"expired"})"}, {200, "{}"}, {200, R"({"api_token":3})"}}) {
    reply(status, body);
    EXPECT_EQ(call("proof_authorize").error(), "Could not authorize the proof upload. Please sign in again.") << body;
  }
  // The account token travels both as a bearer header and in the JSON body.
  EXPECT_EQ(header_of(sent.back(), "Authorization"), "Bearer account-secret");
  EXPECT_EQ(Json::parse(body_of(sent.back())), Json::parse(R"({"token":"account-secret"})"));
  // The account token is still stored, but the failed attempts left no API token, and that is the
  // one album commands need.
  EXPECT_EQ(call("proof_list_albums").error(), "Proof upload is not authorized. Please reopen Export.");
}

TEST_F(ProofCommandsTest, AlbumRequestsCarryTheApiTokenAndEscapedIdentifiers) {
  authorized();
  reply(200, R"({"album":{"uuid":"a/1","slug":"s","title":"T","spread_count":0}})");
  const Reply r = call("proof_read_album", {{"uuid", "a/1?x"}});
  ASSERT_TRUE(r.is_json()) << r.error();
  EXPECT_EQ(sent.back().method, "GET");
  // The slash and question mark are escaped, so the identifier stays one path segment and cannot
  // start a query: "a/1?x" becomes a%2F1%3Fx.
  EXPECT_EQ(sent.back().url, std::string(kSite) + "/api/v1/admin/albums/a%2F1%3Fx");
  EXPECT_EQ(header_of(sent.back(), "Authorization"), "Bearer album-secret");
  // Percent-encoding leaves dots as they are, so ".." would remain a step up in the path; it has
  // to end in an error.
  EXPECT_EQ(call("proof_read_album", {{"uuid", ".."}}).is_error(), true);

  reply(200, R"({"state":"approved","comments":[{"text":"<b>"}],"extra":1})");
  const Reply feedback = call("proof_read_feedback", {{"uuid", "a/1"}});
  ASSERT_TRUE(feedback.is_json()) << feedback.error();
  EXPECT_EQ(sent.back().url, std::string(kSite) + "/api/v1/admin/albums/a%2F1/feedback");
  // Comment text is handed on as it came, markup included, so whoever displays it must escape it.
  EXPECT_EQ(feedback.json()["comments"][0]["text"], "<b>");
  // The reply had no decisions; the page gets an empty array rather than a missing field.
  EXPECT_EQ(feedback.json()["decisions"], Json::array());
}

TEST_F(ProofCommandsTest, RepliesMissingFieldsFailTheStep) {
  authorized();
  struct Case {
    std::string command;
    Json args;
    int status;
    std::string body;
    std::string error;
  };
  // A success status with the wrong shape of body still fails, and the text then carries that
  // status, as in "Request failed (200)". Where the service sends a JSON error its own words are
  // used. In the signing case one upload address is plain http to another host, which spoils the
  // whole reply even though the other two are https.
  const Case cases[] = {
      {"proof_create_album", {{"title", "T"}}, 201, R"({"id":"x"})", "Request failed (201)"},
      {"proof_start_revision", {{"uuid", "a"}}, 200, "<html>ok</html>", "Request failed (200)"},
      {"proof_start_revision", {{"uuid", "a"}}, 500, "<html>oops</html>", "Request failed (500)"},
      {"proof_list_albums", {}, 200, R"({"albums":"none"})", "Request failed (200)"},
      {"proof_read_album", {{"uuid", "a"}}, 200, R"({"albums":[]})", "Request failed (200)"},
      {"proof_read_feedback", {{"uuid", "a"}}, 200, R"({"comments":[]})", "Request failed (200)"},
      {"proof_read_feedback", {{"uuid", "a"}}, 200, R"({"state":"approved","comments":{}})", "Request failed (200)"},
      {"proof_read_feedback", {{"uuid", "a"}}, 401, R"({"error":"Not authorized. Please sign in again."})", "Not authorized. Please sign in again."},
      {"proof_sign_spread", {{"uuid", "a"}, {"revisionUuid", "r"}, {"index", 0}}, 200,
       R"({"spread_uuid":"s","left_key":"l","right_key":"r","thumb_key":"t","left_put":"http://evil.example/l","right_put":"https://x/r","thumb_put":"https://x/t"})",
       "Request failed (200)"},
      {"proof_commit_revision", {{"uuid", "a"}, {"revisionUuid", "r"}, {"expectedCount", 4}}, 409,
       R"({"error":"expected_count does not match"})", "expected_count does not match"},
  };
  // All cases share one authorized session. The signing case comes after the 401 and still gets as
  // far as its reply, so a 401 on an album request does not drop the API token.
  for (const auto& c : cases) {
    reply(c.status, c.body);
    EXPECT_EQ(call(c.command, c.args).error(), c.error) << c.command << " " << c.body;
  }
}

TEST_F(ProofCommandsTest, ASpreadIsSignedStoredAndRegisteredWithTheKeysTheServiceGave) {
  authorized();
  reply(200, kSigned);
  const Reply signed_reply = call("proof_sign_spread", {{"uuid", "a1"}, {"revisionUuid", "rev"}, {"index", 2}});
  ASSERT_TRUE(signed_reply.is_json()) << signed_reply.error();
  EXPECT_EQ(signed_reply.json(), Json::parse(R"({"spreadUuid":"sp1"})"));
  // The index counts from zero and is sent unchanged as sort_order, while the file name counts
  // from one: index 2 gives spread_3.jpg.
  EXPECT_EQ(Json::parse(body_of(sent.back())), Json::parse(R"({"file_name":"spread_3.jpg","revision_uuid":"rev","sort_order":2})"));
  EXPECT_EQ(sent.back().content_type, "application/json");

  reply(200, "");
  const Bytes jpeg = {0xff, 0xd8, 0xff, 0xe0, 1, 2};
  // The page names only the spread and the part; the session looks up the upload address it kept
  // from the signing reply, here right_put.
  const Reply stored = table.dispatch(body_call("proof_store_image", jpeg, {{"x-spread", "sp1"}, {"x-part", "right"}}), services);
  ASSERT_TRUE(stored.is_json()) << stored.error();
  EXPECT_EQ(sent.back().method, "PUT");
  EXPECT_EQ(sent.back().url, "https://storage.example/r?sig=b");
  EXPECT_EQ(sent.back().content_type, "image/jpeg");
  // The signed address may belong to another host, so the API token must not go along with the
  // image.
  EXPECT_EQ(header_of(sent.back(), "Authorization"), "");
  EXPECT_EQ(header_of(sent.back(), "Cache-Control"), "public, max-age=31536000, immutable");

  reply(403, "denied");
  EXPECT_EQ(table.dispatch(body_call("proof_store_image", jpeg, {{"x-spread", "sp1"}, {"x-part", "left"}}), services).error(),
            "Storage upload failed (403)");
  // A PNG where the service expects WebP, and a spread the service never signed.
  const Bytes png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0};
  // No reply is queued for this call. Had the image reached the transport, the failure would be a
  // connection error, so this text shows that the format was checked first.
  EXPECT_EQ(table.dispatch(body_call("proof_store_image", png, {{"x-spread", "sp1"}, {"x-part", "thumb"}}), services).error(),
            "Could not render proof image.");
  EXPECT_TRUE(table.dispatch(body_call("proof_store_image", jpeg, {{"x-spread", "other"}, {"x-part", "left"}}), services).is_error());

  reply(200, "{}");
  // The page passes no storage keys. The three in the request come from the signing reply, which
  // the session still holds after the refused uploads above.
  ASSERT_TRUE(call("proof_register_spread", {{"uuid", "a1"}, {"revisionUuid", "rev"}, {"spreadUuid", "sp1"},
                                             {"spreadWidth", 2000}, {"spreadHeight", 1000}, {"fileSize", 1234}})
                  .is_json());
  EXPECT_EQ(sent.back().url, std::string(kSite) + "/api/v1/admin/albums/a1/spreads/register");
  EXPECT_EQ(Json::parse(body_of(sent.back())),
            Json::parse(R"({"revision_uuid":"rev","spread_uuid":"sp1","left_key":"k/l","right_key":"k/r","thumb_key":"k/t",
              "spread_width":2000,"spread_height":1000,"file_size":1234})"));
}

TEST_F(ProofCommandsTest, ACancelledRunSendsNothingMoreAndDiscardStillGoesOut) {
  authorized();
  const std::size_t before = sent.size();
  EXPECT_TRUE(call("proof_cancel", {{"run", "run-1"}}).is_json());
  // The run was cancelled before this call, so the command fails on its run id alone and the
  // record does not grow.
  EXPECT_EQ(call("proof_start_revision", {{"uuid", "a"}, {"run", "run-1"}}).error(), "Upload cancelled");
  EXPECT_EQ(sent.size(), before);
  // Discarding is cleanup: the request names no run, so the cancellation does not stop it, and a
  // 500 from the service still counts as success for the page.
  reply(500, "<html>");
  EXPECT_TRUE(call("proof_discard_revision", {{"uuid", "a"}, {"revisionUuid", "r 1"}}).is_json());
  EXPECT_EQ(sent.back().method, "DELETE");
  EXPECT_EQ(sent.back().url, std::string(kSite) + "/api/v1/admin/albums/a/revisions/r%201");
  // Ending the run clears its cancelled mark, so the same id can be used again; without this the
  // last call would fail with "Upload cancelled".
  call("proof_end_run", {{"run", "run-1"}});
  reply(200, R"({"revision_uuid":"r2"})");
  EXPECT_TRUE(call("proof_start_revision", {{"uuid", "a"}, {"run", "run-1"}}).is_json());
}

TEST_F(ProofCommandsTest, SignOutForgetsTheTokenAndTellsTheService) {
  authorized();
  reply(200, "{}");
  EXPECT_TRUE(call("proof_sign_out").is_json());
  EXPECT_FALSE(tokens->load());
  EXPECT_EQ(sent.back().url, std::string(kSite) + "/app-logout.php");
  // The logout request carries the account token, so it has to be read before the store is
  // cleared.
  EXPECT_EQ(Json::parse(body_of(sent.back())), Json::parse(R"({"token":"account-secret"})"));
  // The API token is forgotten as well; otherwise album commands would go on working after
  // sign-out.
  EXPECT_EQ(call("proof_list_albums").error(), "Proof upload is not authorized. Please reopen Export.");
  EXPECT_EQ(call("proof_status").json()["signedIn"], false);
}

TEST_F(ProofCommandsTest, AnOldTokenIsAdoptedOnlyWhenNoneIsStored) {
  EXPECT_TRUE(call("proof_adopt_token", {{"token", "old"}}).is_json());
  EXPECT_EQ(tokens->load(), "old");
  // The second call must not replace the stored token, so repeating the adoption does no harm.
  call("proof_adopt_token", {{"token", "older"}});
  EXPECT_EQ(tokens->load(), "old");
}

TEST_F(ProofCommandsTest, ThumbnailIsARealWebpFile) {
  // 6 × 3 pixels of four bytes make 72 bytes.
  const Bytes pixels(6 * 3 * 4, 200);
  const Reply r = table.dispatch(body_call("encode_proof_thumbnail", pixels, {{"x-width", "6"}, {"x-height", "3"}}), services);
  ASSERT_TRUE(r.is_bytes()) << r.error();
  const std::string head(r.bytes().begin(), r.bytes().begin() + 12);
  // A WebP file is a RIFF container: the tag, four bytes of size, then "WEBP" at offset 8.
  EXPECT_EQ(head.substr(0, 4), "RIFF");
  EXPECT_EQ(head.substr(8, 4), "WEBP");
  // 5 × 3 would need 60 bytes, not 72. In the next call "0x6" read as hexadecimal would fit the
  // data exactly, so only strict decimal parsing refuses it.
  EXPECT_TRUE(table.dispatch(body_call("encode_proof_thumbnail", pixels, {{"x-width", "5"}, {"x-height", "3"}}), services).is_error());
  EXPECT_TRUE(table.dispatch(body_call("encode_proof_thumbnail", pixels, {{"x-width", "0x6"}, {"x-height", "3"}}), services).is_error());
}

}  // namespace
}  // namespace albora

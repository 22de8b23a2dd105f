#include <gtest/gtest.h>

#include "output/proof/proof_addresses.hpp"
#include "output/proof/proof_replies.hpp"

namespace albora {
namespace {

struct RefusalCase {
  int status;
  std::string body;
  std::string text;
};

TEST(ProofRepliesTest, RefusedRequestsSayWhatTheServiceSaidOrTheStatus) {
  const RefusalCase cases[] = {
      {500, "<html>Internal error</html>", "Request failed (500)"},
      {403, R"({"error":"forbidden"})", "forbidden"},
      {400, R"({"message":"bad title"})", "bad title"},
      {400, R"({"error":"","message":"fallback"})", "fallback"},
      {404, R"({"error":5})", "Request failed (404)"},
      {502, R"(["error"])", "Request failed (502)"},
      {301, "", "Request failed (301)"},
  };
  for (const auto& c : cases) {
    try {
      accepted_record(c.status, c.body);
      ADD_FAILURE() << c.status << " was accepted";
    } catch (const ReplyError& e) {
      EXPECT_EQ(e.text, c.text) << c.body;
    }
  }
}

TEST(ProofRepliesTest, SuccessfulReplyThatIsNotJsonLacksEveryField) {
  const Json record = accepted_record(200, "<html>ok</html>");
  EXPECT_TRUE(record.is_object());
  EXPECT_TRUE(record.empty());
  try {
    required_text(record, "revision_uuid", 200);
    ADD_FAILURE();
  } catch (const ReplyError& e) {
    EXPECT_EQ(e.text, "Request failed (200)");
  }
}

TEST(ProofRepliesTest, AlbumsNeedTheirFieldsOfTheRightType) {
  const Json good = Json::parse(R"({"uuid":"u1","slug":"s1","title":"T","spread_count":3,"extra":[1]})");
  EXPECT_EQ(checked_album(good, 200), good);
  const char* bad[] = {
      R"({"slug":"s","title":"T","spread_count":1})",
      R"({"uuid":7,"slug":"s","title":"T","spread_count":1})",
      R"({"uuid":"u","title":"T","spread_count":1})",
      R"({"uuid":"u","slug":"s","spread_count":1})",
      R"({"uuid":"u","slug":"s","title":"T"})",
      R"({"uuid":"u","slug":"s","title":"T","spread_count":"3"})",
      R"({"uuid":"u","slug":"s","title":"T","spread_count":-1})",
      R"({"uuid":"u","slug":"s","title":"T","spread_count":1.5})",
      R"("not a record")",
  };
  for (const char* text : bad) {
    EXPECT_THROW(checked_album(Json::parse(text), 200), ReplyError) << text;
  }
}

TEST(ProofRepliesTest, AlbumListMissingMeansNoneButAWrongTypeFails) {
  EXPECT_EQ(checked_album_list(Json::object(), 200), Json::array());
  EXPECT_EQ(checked_album_list(Json::parse(R"({"albums":null})"), 200), Json::array());
  EXPECT_THROW(checked_album_list(Json::parse(R"({"albums":{"uuid":"u"}})"), 200), ReplyError);
  EXPECT_THROW(checked_album_list(Json::parse(R"({"albums":[{"uuid":"u"}]})"), 200), ReplyError);
}

struct AddressCase {
  std::string url;
  bool allowed;
};

TEST(ProofRepliesTest, UploadAddressesAreHttpsOrTheServicesOwnOrigin) {
  const std::string api = "http://127.0.0.1:8123/api/v1";
  const AddressCase cases[] = {
      {"https://storage.example.net/b/k?sig=1", true},
      {"HTTPS://Storage.Example.net/k", true},
      {"http://127.0.0.1:8123/uploads/k?sig=1", true},
      {"http://127.0.0.1:8124/uploads/k", false},
      {"http://localhost:8123/uploads/k", false},
      {"http://evil.example/k", false},
      {"https://127.0.0.1:8123@evil.example/k", false},
      {"http://127.0.0.1:8123@evil.example/k", false},
      {"ftp://127.0.0.1:8123/k", false},
      {"javascript:alert(1)", false},
      {"/uploads/k", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(upload_address_allowed(c.url, api), c.allowed) << c.url;
}

TEST(ProofRepliesTest, SignReplyWithAForeignPlainAddressFails) {
  Json record = Json::parse(R"({"spread_uuid":"sp","left_key":"l","right_key":"r","thumb_key":"t",
    "left_put":"https://s.example/l","right_put":"https://s.example/r","thumb_put":"https://s.example/t"})");
  EXPECT_EQ(checked_signed_spread(record, 200, "https://proofs.example/api/v1").thumb_put, "https://s.example/t");
  record["right_put"] = "http://s.example/r";
  EXPECT_THROW(checked_signed_spread(record, 200, "https://proofs.example/api/v1"), ReplyError);
  record["right_put"] = 5;
  EXPECT_THROW(checked_signed_spread(record, 200, "https://proofs.example/api/v1"), ReplyError);
  record.erase("right_put");
  EXPECT_THROW(checked_signed_spread(record, 200, "https://proofs.example/api/v1"), ReplyError);
}

TEST(ProofRepliesTest, IdentifiersStayInsideTheirPathSegment) {
  const std::pair<std::string, std::string> cases[] = {
      {"3f2a-9b_c.d~e", "3f2a-9b_c.d~e"},
      {"a/b", "a%2Fb"},
      {"../admin", "..%2Fadmin"},
      {"a?b#c", "a%3Fb%23c"},
      {"a b%", "a%20b%25"},
      {"\xC3\xA9", "%C3%A9"},
  };
  for (const auto& [text, segment] : cases) EXPECT_EQ(path_segment(text), segment) << text;
  for (const char* refused : {"", ".", ".."}) EXPECT_FALSE(path_segment(refused)) << refused;
}

TEST(ProofAddressesTest, SettingsBecomeBasesOrNothing) {
  struct Case {
    std::optional<std::string_view> site, api;
    std::string site_base, account_base;
  };
  const Case cases[] = {
      {"https://proofs.example/", std::nullopt, "https://proofs.example", "https://proofs.example"},
      {"http://127.0.0.1:8123", "http://127.0.0.1:8123/account//", "http://127.0.0.1:8123", "http://127.0.0.1:8123/account"},
      {" https://proofs.example ", "ftp://x", "https://proofs.example", "https://proofs.example"},
      {"proofs.example", std::nullopt, "", ""},
      {"https://proofs.example/?x=1", std::nullopt, "", ""},
      {"https://user@proofs.example", std::nullopt, "", ""},
      {std::nullopt, std::nullopt, "", ""},
  };
  for (const auto& c : cases) {
    const ProofAddresses a = proof_addresses_from(c.site, c.api);
    EXPECT_EQ(a.site_base, c.site_base) << c.site.value_or("(none)");
    EXPECT_EQ(a.account_api_base, c.account_base) << c.site.value_or("(none)");
  }
  EXPECT_EQ(proof_addresses_from("https://p.example", std::nullopt).album_api_base(), "https://p.example/api/v1");
  EXPECT_FALSE(proof_addresses_from(std::nullopt, "https://a.example").configured());
}

}  // namespace
}  // namespace albora

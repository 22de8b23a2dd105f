/*
 * Sends calls and replies through the channel's wire format and checks what the decoder accepts,
 * repairs or refuses. A message has two halves: a GVariant with the texts and an announced byte
 * count, and beside it a list of descriptors that holds the bytes in a sealed memory file. The
 * round-trip tests build the GVariant with the encoder, while the refusal tables mostly build it
 * by hand so that a message can break a rule. The decoders return either the decoded value or a
 * refusal text. A last test covers which frame and URL may reach the bridge.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>  // memfd_create
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "shell/webext/channel_policy.hpp"
#include "shell/webext/channel_wire.hpp"
#include "shell/webext/sealed_memory.hpp"

namespace albora {
namespace {

// Neighbouring bytes differ and the sequence repeats only after 256 bytes, so lost or shifted data
// shows up in a comparison. Index 0 gives 3, index 36 gives 255, and index 37 gives 262, which
// wraps to 6.
std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return out;
}

UniqueFd sealed(const std::vector<std::uint8_t>& bytes) {
  SealedFile file = seal_bytes(bytes.data(), bytes.size());
  EXPECT_TRUE(file.fd) << file.error;
  // The explicit move is required: a member of a local object is not moved implicitly on return.
  return std::move(file.fd);
}

// A memfd holding `size` bytes with only the given seals.
UniqueFd memfd_with_seals(std::size_t size, int seals) {
  // Without MFD_ALLOW_SEALING the kernel creates the file with F_SEAL_SEAL already set, and adding
  // seals below would fail.
  UniqueFd fd(memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  // The size has to be set before the seals, because F_SEAL_GROW would refuse to enlarge the empty
  // file.
  EXPECT_EQ(ftruncate(fd.get(), static_cast<off_t>(size)), 0);
  if (seals) {
    EXPECT_EQ(fcntl(fd.get(), F_ADD_SEALS, seals), 0);
  }
  return fd;
}

// Filled with push_back because the elements of an initializer list are const and cannot be moved
// from.
std::vector<UniqueFd> fds_of(UniqueFd fd) {
  std::vector<UniqueFd> out;
  out.push_back(std::move(fd));
  return out;
}

// Owns a floating GVariant for the length of a test.
struct Params {
  // Sinking the floating reference makes this object the owner, so the destructor's unref releases
  // it. Null is kept as null, which the tables use for a message without parameters.
  explicit Params(GVariant* v) : value(v ? g_variant_ref_sink(v) : nullptr) {}
  ~Params() {
    if (value) g_variant_unref(value);
  }
  GVariant* value;
};

// An empty result means the message was decoded. The tests assert on it before std::get, which
// would throw on the other alternative.
std::string refusal(const std::variant<DecodedCall, std::string>& decoded) {
  auto* text = std::get_if<std::string>(&decoded);
  return text ? *text : std::string();
}
std::string refusal(const std::variant<DecodedReply, std::string>& decoded) {
  auto* text = std::get_if<std::string>(&decoded);
  return text ? *text : std::string();
}

TEST(ChannelWireTest, CallsArriveAsSent) {
  WireCall json;
  json.name = "read_file_bytes";
  json.json = R"({"path":"/tmp/Été.jpg"})";
  Params json_params(call_parameters(json));
  auto decoded = decode_call(json_params.value, {});
  ASSERT_EQ(refusal(decoded), "");
  const auto& j = std::get<DecodedCall>(decoded);
  EXPECT_EQ(j.call.name, "read_file_bytes");
  EXPECT_FALSE(j.call.binary);
  EXPECT_EQ(j.call.json, json.json);
  EXPECT_TRUE(j.body.empty());

  // The body is 3145728 bytes. Only its size goes into the parameters; the bytes travel in the
  // sealed file given to decode_call next to them.
  const auto body = pattern(3 << 20);
  WireCall binary;
  binary.name = "import_renditions_from_bytes";
  binary.binary = true;
  binary.headers = {{"X-Thumb-Max", "400"}, {"x-display-max", "0"}};
  binary.body_size = body.size();
  Params binary_params(call_parameters(binary));
  auto got = decode_call(binary_params.value, fds_of(sealed(body)));
  ASSERT_EQ(refusal(got), "");
  const auto& b = std::get<DecodedCall>(got);
  EXPECT_TRUE(b.call.binary);
  EXPECT_EQ(b.body, body);
  // Header names arrive in lower case whatever the sender wrote, and the values are unchanged.
  const std::map<std::string, std::string> lower = {{"x-thumb-max", "400"}, {"x-display-max", "0"}};
  EXPECT_EQ(b.call.headers, lower);

  // With no body size set, a binary call needs no descriptor and decodes to an empty body.
  WireCall empty;
  empty.name = "write_chunk";
  empty.binary = true;
  Params empty_params(call_parameters(empty));
  auto none = decode_call(empty_params.value, {});
  ASSERT_EQ(refusal(none), "");
  EXPECT_TRUE(std::get<DecodedCall>(none).body.empty());
}

TEST(ChannelWireTest, TextsThatAreNotUtf8AreRepairedNotDropped) {
  WireCall call;
  call.name = "x";
  // The byte 0xff cannot occur in UTF-8, and GVariant strings must be valid UTF-8, so the text has
  // to be repaired before the variant is built. The null check below would catch an encoder that
  // gave up instead.
  call.json = std::string("{\"a\":\"\xff\"}");
  Params params(call_parameters(call));
  ASSERT_NE(params.value, nullptr);
  auto decoded = decode_call(params.value, {});
  ASSERT_EQ(refusal(decoded), "");
  EXPECT_TRUE(g_utf8_validate(std::get<DecodedCall>(decoded).call.json.c_str(), -1, nullptr));
}

// Parameters and descriptors come from functions, so they are created only when their case runs
// and each has one owner from then on.
struct CallCase {
  const char* what;
  std::function<GVariant*()> parameters;
  std::function<std::vector<UniqueFd>()> fds;
  const char* refusal_contains;
};

// Builds the message without call_parameters, so a test can combine fields that contradict each
// other. The "@a{ss}" format takes a ready GVariant and cannot take null, hence the empty array.
// The guint64 parameter matters too: "t" reads exactly that width from the variable arguments.
GVariant* raw_call(const char* name, bool binary, const char* json, GVariant* headers, guint64 size) {
  if (!headers) headers = g_variant_new_array(G_VARIANT_TYPE("{ss}"), nullptr, 0);
  return g_variant_new("(sbs@a{ss}t)", name, binary, json, headers, size);
}

// The numbered names (x-h0, x-h1 and so on) keep the headers distinct, so the count is not lowered
// by duplicates. With a value of kMaxHeaderBytes, the four bytes of x-h0 carry name and value
// together past that number.
GVariant* headers_of(std::size_t count, std::size_t value_size) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{ss}"));
  for (std::size_t i = 0; i < count; ++i) {
    g_variant_builder_add(&builder, "{ss}", ("x-h" + std::to_string(i)).c_str(), std::string(value_size, 'v').c_str());
  }
  return g_variant_builder_end(&builder);
}

std::vector<UniqueFd> no_fds() { return {}; }

// Each case is meant to trip one rule, and the expected text tells which rule refused it. The JSON
// call with a body, for example, brings a matching sealed buffer so that only the body itself is
// wrong. The oversized body brings no buffer at all, so its bound must be checked before the
// buffers are counted.
TEST(ChannelWireTest, CallsOutOfBoundsAreRefused) {
  const std::vector<CallCase> cases = {
      {"no parameters", [] { return static_cast<GVariant*>(nullptr); }, no_fds, "malformed"},
      {"parameters of another shape", [] { return g_variant_new("(st)", "end_open", guint64{0}); }, no_fds, "malformed"},
      {"a name past its bound",
       [] { return raw_call(std::string(kMaxCommandNameBytes + 1, 'a').c_str(), false, "{}", nullptr, 0); }, no_fds,
       "command name"},
      {"more headers than allowed", [] { return raw_call("write_image_file", true, "", headers_of(kMaxHeaderCount + 1, 1), 0); },
       no_fds, "headers exceeds"},
      {"a header past its bound", [] { return raw_call("write_image_file", true, "", headers_of(1, kMaxHeaderBytes), 0); },
       no_fds, "a header of"},
      {"a body past its bound", [] { return raw_call("write_chunk", true, "", nullptr, kMaxBodyBytes + 1); }, no_fds,
       "a body of"},
      {"a binary call with JSON text", [] { return raw_call("write_chunk", true, "{}", nullptr, 0); }, no_fds,
       "no JSON"},
      {"a JSON call with headers", [] { return raw_call("end_open", false, "{}", headers_of(1, 1), 0); }, no_fds,
       "only binary"},
      {"a JSON call with a body", [] { return raw_call("end_open", false, "{}", nullptr, 4); }, [] { return fds_of(sealed(pattern(4))); },
       "no body"},
      {"a body announced without its buffer", [] { return raw_call("write_chunk", true, "", nullptr, 4); }, no_fds,
       "expected 1 buffer(s)"},
      {"a buffer without an announced body", [] { return raw_call("write_chunk", true, "", nullptr, 0); },
       [] { return fds_of(sealed(pattern(4))); }, "expected 0 buffer(s)"},
      {"two buffers", [] { return raw_call("write_chunk", true, "", nullptr, 4); },
       [] {
         // Both buffers have the announced size, which leaves their number as the only thing
         // wrong.
         auto fds = fds_of(sealed(pattern(4)));
         fds.push_back(sealed(pattern(4)));
         return fds;
       },
       "got 2"},
      {"a buffer larger than announced", [] { return raw_call("write_chunk", true, "", nullptr, 4); },
       [] { return fds_of(sealed(pattern(5))); }, "not the 4 announced"},
      {"a buffer smaller than announced", [] { return raw_call("write_chunk", true, "", nullptr, 6); },
       [] { return fds_of(sealed(pattern(5))); }, "not the 6 announced"},
      {"a memory file without seals", [] { return raw_call("write_chunk", true, "", nullptr, 4); },
       [] { return fds_of(memfd_with_seals(4, 0)); }, "not sealed"},
      {"a memory file its sender may still write", [] { return raw_call("write_chunk", true, "", nullptr, 4); },
       [] { return fds_of(memfd_with_seals(4, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL)); }, "not sealed"},
      {"a memory file its sender may still shrink", [] { return raw_call("write_chunk", true, "", nullptr, 4); },
       [] { return fds_of(memfd_with_seals(4, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SEAL)); }, "not sealed"},
      {"a pipe", [] { return raw_call("write_chunk", true, "", nullptr, 4); },
       [] {
         int ends[2];
         EXPECT_EQ(pipe(ends), 0);
         // The write end is closed here because only the read end gets an owner.
         close(ends[1]);
         return fds_of(UniqueFd(ends[0]));
       },
       "not a memory file"},
      {"a file on disk", [] { return raw_call("write_chunk", true, "", nullptr, 4); },
       [] { return fds_of(UniqueFd(open("/proc/self/exe", O_RDONLY | O_CLOEXEC))); }, "not a sealable"},
  };
  for (const auto& c : cases) {
    Params params(c.parameters());
    auto decoded = decode_call(params.value, c.fds());
    // This also fails when a bad call is accepted: the refusal is then empty and the expected text
    // is not found in it.
    EXPECT_NE(refusal(decoded).find(c.refusal_contains), std::string::npos)
        << c.what << ": refused with \"" << refusal(decoded) << "\"";
  }
}

TEST(ChannelWireTest, RepliesArriveAsSent) {
  {
    Params params(reply_parameters(ReplyKind::Json, R"({"a":[1,2]})", 0));
    auto decoded = decode_reply(params.value, {});
    ASSERT_EQ(refusal(decoded), "");
    EXPECT_EQ(std::get<DecodedReply>(decoded).kind, ReplyKind::Json);
    EXPECT_EQ(std::get<DecodedReply>(decoded).text, R"({"a":[1,2]})");
  }
  {
    Params params(reply_parameters(ReplyKind::Error, "no save file open", 0));
    auto decoded = decode_reply(params.value, {});
    ASSERT_EQ(refusal(decoded), "");
    EXPECT_EQ(std::get<DecodedReply>(decoded).kind, ReplyKind::Error);
    EXPECT_EQ(std::get<DecodedReply>(decoded).text, "no save file open");
  }
  {
    // Zero bytes need no buffer, just as with an empty call body.
    Params params(reply_parameters(ReplyKind::Bytes, "", 0));
    auto decoded = decode_reply(params.value, {});
    ASSERT_EQ(refusal(decoded), "");
    EXPECT_EQ(std::get<DecodedReply>(decoded).byte_size, 0u);
  }
}

TEST(ChannelWireTest, ByteRepliesReadBackExactly) {
  // The size is 1048581 bytes, five past a whole mebibyte, so the data does not end on a page
  // boundary.
  const auto bytes = pattern((1 << 20) + 5);
  Params params(reply_parameters(ReplyKind::Bytes, "", bytes.size()));
  auto decoded = decode_reply(params.value, fds_of(sealed(bytes)));
  ASSERT_EQ(refusal(decoded), "");
  auto& reply = std::get<DecodedReply>(decoded);
  // The length has to be right before the buffer is allocated and compared below.
  ASSERT_EQ(reply.byte_size, bytes.size());
  std::vector<std::uint8_t> got(bytes.size());
  // Writes through a raw pointer, so the vector must already have its full size. The descriptor
  // belongs to the decoded reply, which has to stay alive until the read is done.
  read_sealed_into(reply.bytes.get(), got.data(), got.size());
  EXPECT_EQ(got, bytes);
}

struct ReplyCase {
  const char* what;
  std::function<GVariant*()> parameters;
  std::function<std::vector<UniqueFd>()> fds;
  const char* refusal_contains;
};

// A reply is a kind byte, a text and a 64-bit size. The shape case leaves out the size, while the
// unknown kind has the right shape and fails on its value alone. As with calls, size bound and
// seals are checked, and a buffer is expected exactly when bytes are announced.
TEST(ChannelWireTest, RepliesOutOfBoundsAreRefused) {
  const std::vector<ReplyCase> cases = {
      {"no parameters", [] { return static_cast<GVariant*>(nullptr); }, no_fds, "malformed"},
      {"parameters of another shape", [] { return g_variant_new("(ys)", guchar{0}, "x"); }, no_fds, "malformed"},
      {"an unknown kind", [] { return g_variant_new("(yst)", guchar{3}, "", guint64{0}); }, no_fds, "unknown reply kind"},
      {"a byte reply with text", [] { return reply_parameters(ReplyKind::Bytes, "x", 0); }, no_fds, "no text"},
      {"a JSON reply with bytes", [] { return reply_parameters(ReplyKind::Json, "1", 4); },
       [] { return fds_of(sealed(pattern(4))); }, "only byte replies"},
      {"bytes past their bound", [] { return reply_parameters(ReplyKind::Bytes, "", kMaxBodyBytes + 1); }, no_fds,
       "a reply of"},
      {"bytes announced without their buffer", [] { return reply_parameters(ReplyKind::Bytes, "", 4); }, no_fds,
       "expected 1"},
      {"a buffer of another size", [] { return reply_parameters(ReplyKind::Bytes, "", 4); },
       [] { return fds_of(sealed(pattern(8))); }, "not the 4 announced"},
      {"an unsealed buffer", [] { return reply_parameters(ReplyKind::Bytes, "", 4); },
       [] { return fds_of(memfd_with_seals(4, 0)); }, "not sealed"},
      {"an error with a buffer", [] { return reply_parameters(ReplyKind::Error, "boom", 0); },
       [] { return fds_of(sealed(pattern(4))); }, "expected 0"},
  };
  for (const auto& c : cases) {
    Params params(c.parameters());
    auto decoded = decode_reply(params.value, c.fds());
    EXPECT_NE(refusal(decoded).find(c.refusal_contains), std::string::npos)
        << c.what << ": refused with \"" << refusal(decoded) << "\"";
  }
}

TEST(ChannelPolicyTest, OnlyTheAppsMainFrameGetsTheEntry) {
  struct Case {
    bool main_frame;
    const char* url;
    bool reachable;
  };
  const std::vector<Case> cases = {
      {true, "albora://app/index.html", true},
      {true, "albora://app/", true},
      {false, "albora://app/index.html", false},  // a subframe of the app's own origin
      {true, "about:blank", false},
      {true, "about:srcdoc", false},
      {true, "https://evil.example/", false},
      {true, "albora-file://localhost/%2Ftmp%2Fpage.html", false},
      {true, "albora://apple/index.html", false},
      {true, "data:text/html,<p>", false},
      {true, "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(bridge_reachable(c.main_frame, c.url), c.reachable) << c.url << " main=" << c.main_frame;
}

}  // namespace
}  // namespace albora

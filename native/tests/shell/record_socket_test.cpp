/*
 * Exercises connected RecordSocket ends on the default GLib main context: order, attached files,
 * hang-ups and refused input. The tests drive that context themselves: they send first, then spin
 * it until a receiver callback has changed a local variable, and only then check. The callbacks
 * capture these locals by reference, so the locals are declared before the socket and outlive it.
 * Two tests keep one end as a bare descriptor, to close it or to write raw bytes.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>  // memfd_create
#include <sys/socket.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/webext/channel_wire.hpp"
#include "shell/webext/record_socket.hpp"
#include "shell/webext/sealed_memory.hpp"

namespace albora {
namespace {

// Index 0 of the variant holds the two ends. The check is EXPECT because ASSERT cannot stand in a
// function that returns a value; for another alternative std::get throws.
std::pair<UniqueFd, UniqueFd> pair_of_ends() {
  auto pair = record_socket_pair();
  EXPECT_EQ(pair.index(), 0u);
  return std::move(std::get<0>(pair));
}

// Spins the default main context until `done` holds (or a generous bound of iterations).
template <class Done>
void spin_until(Done done) {
  // FALSE keeps an iteration from blocking, so an event that never comes uses up the bound instead
  // of hanging the test.
  for (int i = 0; i < 200000 && !done(); ++i) g_main_context_iteration(nullptr, FALSE);
  ASSERT_TRUE(done());
}

// Works once per record, since it moves the record's files into the decoder. A refusal comes back
// as prefixed text, so a failed comparison shows the reason.
std::string text_of(Record& record) {
  g_autoptr(GVariant) parameters = record_parameters(record, kReplyParametersType);
  auto decoded = decode_reply(parameters, std::move(record.fds));
  if (auto* problem = std::get_if<std::string>(&decoded)) return "refused: " + *problem;
  return std::get<DecodedReply>(decoded).text;
}

TEST(RecordSocketTest, RecordsArriveInOrderWithTheirFilesAndLargeParametersThroughASealedFile) {
  auto [a, b] = pair_of_ends();
  std::vector<Record> got;
  bool b_closed = false;
  RecordSocket sender(std::move(a), [](Record) {}, [](const std::string&) {});
  RecordSocket receiver(std::move(b), [&](Record r) { got.push_back(std::move(r)); },
                        [&](const std::string&) { b_closed = true; });

  // Many more small records than the socket buffers at once: the rest wait, in order.
  const int count = 3000;
  // send returns an optional problem: empty means the record was accepted. Nothing iterates the
  // context inside this loop.
  for (int i = 0; i < count; ++i) {
    ASSERT_FALSE(sender.send(i, reply_parameters(ReplyKind::Json, std::to_string(i), 0)));
  }
  // Three times the inline limit, so the text cannot travel inside the record itself.
  const std::string large(kInlineParameterBytes * 3, 'x');
  ASSERT_FALSE(sender.send(count, reply_parameters(ReplyKind::Json, large, 0)));
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5};
  SealedFile file = seal_bytes(bytes.data(), bytes.size());
  std::vector<UniqueFd> fds;
  fds.push_back(std::move(file.fd));
  // Announces 5 bytes, which travel only in the attached file; the text stays empty.
  ASSERT_FALSE(sender.send(count + 1, reply_parameters(ReplyKind::Bytes, "", bytes.size()), std::move(fds)));

  spin_until([&] { return got.size() == count + 2; });
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(got[i].id, static_cast<std::uint64_t>(i));
    ASSERT_EQ(text_of(got[i]), std::to_string(i));
  }
  EXPECT_EQ(text_of(got[count]), large);
  // Decoded by hand because text_of drops the byte size and the file needed below.
  g_autoptr(GVariant) parameters = record_parameters(got[count + 1], kReplyParametersType);
  auto decoded = decode_reply(parameters, std::move(got[count + 1].fds));
  ASSERT_TRUE(std::holds_alternative<DecodedReply>(decoded));
  auto& reply = std::get<DecodedReply>(decoded);
  std::vector<std::uint8_t> back(reply.byte_size);
  read_sealed_into(reply.bytes.get(), back.data(), back.size());
  EXPECT_EQ(back, bytes);
  EXPECT_FALSE(b_closed);
}

TEST(RecordSocketTest, AHangUpClosesTheLineOnceAndLaterSendsAreRefused) {
  auto [a, b] = pair_of_ends();
  int closed = 0;
  RecordSocket receiver(std::move(b), [](Record) {}, [&](const std::string&) { ++closed; });
  // Closing the bare end is the hang-up; the receiver reports it once the context runs.
  a.reset();
  spin_until([&] { return closed > 0; });
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(receiver.open());
  EXPECT_TRUE(receiver.send(1, reply_parameters(ReplyKind::Json, "null", 0)).has_value());
}

// Raw records as a hostile peer could write them: each closes the line with the reason.
TEST(RecordSocketTest, RecordsOutOfBoundsCloseTheLine) {
  // Packs the fields in host byte order: magic at offset 0, flags at 4, id at 8 and size at 16, 24
  // bytes together.
  auto head = [](std::uint32_t magic, std::uint32_t flags, std::uint64_t size) {
    std::vector<std::uint8_t> out(kRecordHeadBytes);
    std::uint64_t id = 7;
    std::memcpy(out.data(), &magic, 4);
    std::memcpy(out.data() + 4, &flags, 4);
    std::memcpy(out.data() + 8, &id, 8);
    std::memcpy(out.data() + 16, &size, 8);
    return out;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool unsealed_file;
    const char* reason_contains;
  };
  const std::uint32_t magic = 0x31524241;
  std::vector<std::uint8_t> too_long = head(magic, 0, kMaxRecordBytes);
  // The added zeros bring the record to 16 bytes past the bound.
  too_long.resize(kMaxRecordBytes + 16);
  const std::vector<Case> cases = {
      {"shorter than a head", {1, 2, 3}, false, "malformed"},
      {"another magic", head(0x12345678, 0, 0), false, "malformed"},
      {"unknown flags", head(magic, 4, 0), false, "malformed"},
      {"a size other than the bytes", head(magic, 0, 10), false, "malformed"},
      {"parameters in a file that is missing", head(magic, 1, kInlineParameterBytes + 1), false, "missing"},
      {"parameters in a file past the bound", head(magic, 1, kMaxParameterBytes + 1), false, "malformed"},
      {"parameters in an unsealed file", head(magic, 1, kInlineParameterBytes + 1), true, "not sealed"},
      {"longer than a record may be", too_long, false, "out of bounds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A refused record closes the line, so each case needs a fresh pair.
    auto [a, b] = pair_of_ends();
    std::string reason;
    int records = 0;
    RecordSocket receiver(std::move(b), [&](Record) { ++records; }, [&](const std::string& why) { reason = why; });
    UniqueFd file;
    msghdr message{};
    iovec io{const_cast<std::uint8_t*>(c.bytes.data()), c.bytes.size()};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    if (c.unsealed_file) {
      file = UniqueFd(memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING));
      // The file has exactly the announced length, so the absent seals are what gets it refused.
      ASSERT_EQ(ftruncate(file.get(), kInlineParameterBytes + 1), 0);
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      cmsghdr* cm = CMSG_FIRSTHDR(&message);
      cm->cmsg_level = SOL_SOCKET;
      cm->cmsg_type = SCM_RIGHTS;
      cm->cmsg_len = CMSG_LEN(sizeof(int));
      const int fd = file.get();
      std::memcpy(CMSG_DATA(cm), &fd, sizeof(int));
    }
    ASSERT_EQ(sendmsg(a.get(), &message, 0), static_cast<ssize_t>(c.bytes.size()));
    spin_until([&] { return !reason.empty(); });
    EXPECT_NE(reason.find(c.reason_contains), std::string::npos) << reason;
    EXPECT_EQ(records, 0);
  }
}

}  // namespace
}  // namespace albora

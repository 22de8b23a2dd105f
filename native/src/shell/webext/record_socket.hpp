// The bridge's direct line: one SOCK_SEQPACKET socket pair between the application and the
// web process, handed to the web process over WebKit's own connection (so, like it, nothing
// listens anywhere and no other process can reach it). It carries the same call and reply
// parameters as the user messages (channel_wire.hpp), one record each, tagged with the call's
// number, with the same sealed files attached; it only skips WebKit's relay through its
// connection threads, which costs two extra thread wake-ups each way on every call.
//
// A record: a 24-byte head (magic, flags, call number, parameter size), then the serialised
// parameters, or, when they are too large for one record, the parameters in a sealed file
// (the first descriptor). Any further descriptors are the message's own files.
#pragma once

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/unique_fd.hpp"

namespace albora {

inline constexpr std::size_t kRecordHeadBytes = 24;
// Parameters up to this size travel in the record itself; a record stays well inside the
// socket's buffer.
inline constexpr std::size_t kInlineParameterBytes = 48 << 10;
inline constexpr std::size_t kMaxRecordBytes = kRecordHeadBytes + kInlineParameterBytes;
// Parameters moved out to a sealed file are bounded like the largest reply text.
inline constexpr std::uint64_t kMaxParameterBytes = std::uint64_t{257} << 20;
// A parameter file and one body file.
inline constexpr std::size_t kMaxRecordFds = 2;

struct Record {
  std::uint64_t id = 0;
  std::vector<std::uint8_t> parameters;  // a serialised GVariant
  std::vector<UniqueFd> fds;             // the message's own files (not a parameter file)
};

// The bytes and descriptors to send for one record. Large parameters are moved into a sealed
// file, which then leads `fds`. Empty bytes (with `error` set) when that file cannot be made.
struct EncodedRecord {
  std::vector<std::uint8_t> bytes;
  std::vector<UniqueFd> fds;
  std::string error;
};
EncodedRecord encode_record(std::uint64_t id, GVariant* parameters, std::vector<UniqueFd> fds);

// The record in `bytes` (as received, with `fds` as received), or why it is refused. Takes
// the descriptors; those not handed on are closed.
std::variant<Record, std::string> decode_record(const std::uint8_t* bytes, std::size_t size, std::vector<UniqueFd> fds);

// One end of the pair, on the calling thread's GLib main context. Sends never block: records
// that do not fit in the socket now wait in order until it drains. Every callback comes from
// that main context; `on_closed` comes once, when the peer hangs up or breaks the framing
// (the socket is then closed and later sends are refused). Callbacks must not destroy the
// socket itself; drop it later (an idle callback, or the next use).
class RecordSocket {
 public:
  using OnRecord = std::function<void(Record)>;
  using OnClosed = std::function<void(const std::string& why)>;

  RecordSocket(UniqueFd fd, OnRecord on_record, OnClosed on_closed);
  ~RecordSocket();
  RecordSocket(const RecordSocket&) = delete;
  RecordSocket& operator=(const RecordSocket&) = delete;

  // Queues one record; the reason when it cannot (socket closed, no memory for a file).
  std::optional<std::string> send(std::uint64_t id, GVariant* parameters, std::vector<UniqueFd> fds = {});
  bool open() const { return fd_.get() >= 0; }

 private:
  static gboolean on_ready(gint fd, GIOCondition condition, gpointer self);
  void receive();
  void flush();
  void close(const std::string& why);
  void watch(GIOCondition condition);

  UniqueFd fd_;
  OnRecord on_record_;
  OnClosed on_closed_;
  std::deque<EncodedRecord> outgoing_;
  guint source_ = 0;
  GIOCondition watched_ = static_cast<GIOCondition>(0);
  std::vector<std::uint8_t> incoming_;
};

// The record's parameters as a new GVariant of `type` (not yet checked beyond its type's
// framing; the channel's decoders check the rest). Takes the bytes.
GVariant* record_parameters(Record& record, const char* type);

// A connected, non-blocking, close-on-exec SOCK_SEQPACKET pair, or the system's reason.
std::variant<std::pair<UniqueFd, UniqueFd>, std::string> record_socket_pair();

}  // namespace albora

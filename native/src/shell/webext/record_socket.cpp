/*
 * Carries GVariant parameters and descriptors over a packet socket driven by the GLib main loop.
 * On the way out, `send` encodes a record, queues it and tries to write it at once; whatever the
 * socket will not take stays queued until `on_ready` sees it writable. On the way in, `on_ready`
 * leads to `receive`, which collects the descriptors, decodes the record and hands it to the
 * callback. A fatal socket error or a malformed record ends in `close`, after which nothing more
 * is sent or received.
 */
#include "shell/webext/record_socket.hpp"

#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/webext/sealed_memory.hpp"

namespace albora {
namespace {

constexpr std::uint32_t kRecordMagic = 0x31524241;  // "ABR1"
constexpr std::uint32_t kParametersInFile = 1;
// Records read in one wake-up, so a chatty peer cannot hold the main loop.
constexpr int kRecordsPerWakeUp = 64;

// The integers are copied in host byte order, which suits two processes on one machine; `memcpy`
// also spares the buffer any alignment requirement.
void put32(std::uint8_t* at, std::uint32_t v) { std::memcpy(at, &v, 4); }
void put64(std::uint8_t* at, std::uint64_t v) { std::memcpy(at, &v, 8); }
std::uint32_t get32(const std::uint8_t* at) {
  std::uint32_t v;
  std::memcpy(&v, at, 4);
  return v;
}
std::uint64_t get64(const std::uint8_t* at) {
  std::uint64_t v;
  std::memcpy(&v, at, 8);
  return v;
}

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

// Consumes a floating `parameters`: the reference is sunk here and dropped on both ways out. Up to
// 49152 bytes go inline, making a record of at most 49176 bytes. With 49153 the record is the
// 24-byte head alone and the parameters go to a file.
EncodedRecord encode_record(std::uint64_t id, GVariant* parameters, std::vector<UniqueFd> fds) {
  EncodedRecord out;
  g_variant_ref_sink(parameters);
  const std::size_t size = g_variant_get_size(parameters);
  const bool in_file = size > kInlineParameterBytes;
  out.bytes.resize(kRecordHeadBytes + (in_file ? 0 : size));
  put32(out.bytes.data(), kRecordMagic);
  put32(out.bytes.data() + 4, in_file ? kParametersInFile : 0);
  put64(out.bytes.data() + 8, id);
  put64(out.bytes.data() + 16, size);
  if (in_file) {
    std::vector<std::uint8_t> serialised(size);
    g_variant_store(parameters, serialised.data());
    SealedFile file = seal_bytes(serialised.data(), size);
    if (!file.fd) {
      g_variant_unref(parameters);
      // Empty bytes are what `send` recognises as failure; a successful record has at least its
      // head.
      out.bytes.clear();
      out.error = file.error;
      return out;
    }
    // The parameter file has to come before the message's own files, because `decode_record` takes
    // the first descriptor for it.
    out.fds.push_back(std::move(file.fd));
  } else if (size > 0) {
    g_variant_store(parameters, out.bytes.data() + kRecordHeadBytes);
  }
  g_variant_unref(parameters);
  for (auto& fd : fds) out.fds.push_back(std::move(fd));
  return out;
}

std::variant<Record, std::string> decode_record(const std::uint8_t* bytes, std::size_t size, std::vector<UniqueFd> fds) {
  if (size < kRecordHeadBytes || get32(bytes) != kRecordMagic) return std::string("malformed record");
  const std::uint32_t flags = get32(bytes + 4);
  // Unknown flag bits are refused, so a new flag needs a receiver that already knows it.
  if (flags & ~kParametersInFile) return std::string("malformed record");
  Record out;
  out.id = get64(bytes + 8);
  const std::uint64_t parameter_size = get64(bytes + 16);
  if (flags & kParametersInFile) {
    if (size != kRecordHeadBytes) return std::string("malformed record");
    // A file is accepted only for sizes that would not have fitted inline, which leaves one valid
    // form for each parameter size.
    if (parameter_size <= kInlineParameterBytes || parameter_size > kMaxParameterBytes) {
      return std::string("malformed record");
    }
    if (fds.empty()) return std::string("a record's parameter file is missing");
    if (auto problem = sealed_file_problem(fds[0].get(), parameter_size)) return *problem;
    try {
      out.parameters = read_sealed(fds[0].get(), static_cast<std::size_t>(parameter_size));
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    // What remains is the message's own files, in the order they were sent, as in an inline
    // record.
    fds.erase(fds.begin());
  } else {
    // The subtraction cannot wrap, since `size` was checked against the head above. A record of
    // 100 bytes must state exactly 76.
    if (parameter_size != size - kRecordHeadBytes) return std::string("malformed record");
    out.parameters.assign(bytes + kRecordHeadBytes, bytes + size);
  }
  out.fds = std::move(fds);
  return out;
}

// The bytes move into a heap vector that the GBytes deletes with its last reference, so the
// variant does not depend on `record` afterwards. Passing FALSE marks the data as untrusted to
// GLib. The result is a full reference, not a floating one, and the caller must release it.
GVariant* record_parameters(Record& record, const char* type) {
  auto* held = new std::vector<std::uint8_t>(std::move(record.parameters));
  GBytes* bytes = g_bytes_new_with_free_func(held->data(), held->size(),
                                             [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, held);
  GVariant* out = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE(type), bytes, FALSE));
  g_bytes_unref(bytes);
  return out;
}

std::variant<std::pair<UniqueFd, UniqueFd>, std::string> record_socket_pair() {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
    return errno_text("socketpair");
  }
  return std::make_pair(UniqueFd(ends[0]), UniqueFd(ends[1]));
}

RecordSocket::RecordSocket(UniqueFd fd, OnRecord on_record, OnClosed on_closed)
    : fd_(std::move(fd)), on_record_(std::move(on_record)), on_closed_(std::move(on_closed)),
      incoming_(kMaxRecordBytes + 1) {
  watch(static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
}

RecordSocket::~RecordSocket() {
  // Without this the main loop would call `on_ready` with a pointer to a destroyed object.
  // Destruction does not invoke `on_closed_`.
  if (source_) g_source_remove(source_);
}

// Replaces the source only when the condition changes. This may happen while `on_ready` is running
// from the old source; removing that one there is allowed, and the new source stays in place.
void RecordSocket::watch(GIOCondition condition) {
  if (condition == watched_ && source_) return;
  if (source_) g_source_remove(source_);
  source_ = g_unix_fd_add(fd_.get(), condition, &RecordSocket::on_ready, this);
  watched_ = condition;
}

gboolean RecordSocket::on_ready(gint, GIOCondition condition, gpointer data) {
  auto* self = static_cast<RecordSocket*>(data);
  if (condition & G_IO_OUT) self->flush();
  // A hang-up or error is also left to `receive`: records still in the socket are delivered first,
  // and then `recvmsg` reports the end. `flush` may have closed the line just before, hence the
  // check.
  if (self->open() && (condition & (G_IO_IN | G_IO_HUP | G_IO_ERR))) self->receive();
  // close() has removed the source already when the line went down.
  return self->open() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void RecordSocket::receive() {
  for (int n = 0; n < kRecordsPerWakeUp && open(); ++n) {
    // One slot more than a record may carry, so that a third descriptor arrives, is counted and
    // gets the record refused.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * (kMaxRecordFds + 1))];
    iovec io{incoming_.data(), incoming_.size()};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = recvmsg(fd_.get(), &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got < 0) return close(errno_text("receiving from the bridge"));
    // The descriptors first: whatever happens next, they are ours to close.
    std::vector<UniqueFd> fds;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
      // The payload length without its header, in descriptors: two of them give 8 bytes, so 8 / 4
      // = 2.
      const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (std::size_t i = 0; i < count; ++i) {
        int fd;
        std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
        fds.emplace_back(fd);
      }
    }
    if (got == 0) return close("the other side hung up");
    if (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC) || fds.size() > kMaxRecordFds) {
      return close("the other side sent a record out of bounds");
    }
    auto decoded = decode_record(incoming_.data(), static_cast<std::size_t>(got), std::move(fds));
    if (auto* problem = std::get_if<std::string>(&decoded)) return close(*problem);
    // The callback may send, and a failing send closes the line, so the loop tests `open()` again
    // before the next read.
    on_record_(std::move(std::get<Record>(decoded)));
  }
}

std::optional<std::string> RecordSocket::send(std::uint64_t id, GVariant* parameters, std::vector<UniqueFd> fds) {
  if (!open()) {
    // Sinking and releasing frees a floating variant, so `parameters` is consumed whether or not
    // the send is refused.
    g_variant_unref(g_variant_ref_sink(parameters));
    return std::string("the bridge is closed");
  }
  EncodedRecord record = encode_record(id, parameters, std::move(fds));
  if (record.bytes.empty()) return record.error;
  outgoing_.push_back(std::move(record));
  // With older records still waiting, the source already watches for writability and `flush` will
  // reach this one in order. No reason returned means accepted, not delivered: if writing fails
  // here, `on_closed_` reports it, possibly before `send` returns.
  if (outgoing_.size() == 1) flush();
  return std::nullopt;
}

void RecordSocket::flush() {
  while (!outgoing_.empty() && open()) {
    EncodedRecord& record = outgoing_.front();
    iovec io{record.bytes.data(), record.bytes.size()};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxRecordFds)];
    if (!record.fds.empty()) {
      message.msg_control = control;
      message.msg_controllen = CMSG_SPACE(sizeof(int) * record.fds.size());
      cmsghdr* c = CMSG_FIRSTHDR(&message);
      c->cmsg_level = SOL_SOCKET;
      c->cmsg_type = SCM_RIGHTS;
      c->cmsg_len = CMSG_LEN(sizeof(int) * record.fds.size());
      for (std::size_t i = 0; i < record.fds.size(); ++i) {
        const int fd = record.fds[i].get();
        std::memcpy(CMSG_DATA(c) + i * sizeof(int), &fd, sizeof(int));
      }
    }
    // A packet socket takes a record whole or not at all, so there is no partial write to resume.
    // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a signal that could end
    // the process.
    ssize_t sent = sendmsg(fd_.get(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)) {
      // The record stays at the front with its descriptors open and is tried again once the socket
      // is writable.
      watch(static_cast<GIOCondition>(G_IO_IN | G_IO_OUT | G_IO_HUP | G_IO_ERR));
      return;
    }
    if (sent < 0) return close(errno_text("sending to the bridge"));
    outgoing_.pop_front();  // our copies of the descriptors close here; the peer has its own
  }
  // Watching for output must stop once the queue is empty: an idle socket is nearly always
  // writable and would keep waking the main loop.
  if (open()) watch(static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
}

// The source goes before the descriptor, so the main loop never polls a closed number.
// `on_closed_` runs last, when `open()` is already false: a send from inside it is refused, and a
// second `close` returns at once, which keeps the notification to one.
void RecordSocket::close(const std::string& why) {
  if (!open()) return;
  if (source_) g_source_remove(source_);
  source_ = 0;
  fd_.reset();
  outgoing_.clear();
  on_closed_(why);
}

}  // namespace albora

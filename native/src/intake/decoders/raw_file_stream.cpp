#include "intake/decoders/raw_file_stream.hpp"

#if ALBORA_HAVE_LIBRAW

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace albora::intake {

namespace {

constexpr std::size_t kWindowBytes = 64 * 1024;

// Fills out[0, length) from the file at `at` as far as it goes; the bytes read.
std::size_t read_at(int fd, unsigned char* out, std::size_t length, INT64 at) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd, out + done, length - done, static_cast<off_t>(at) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

RawFileStream::RawFileStream(int fd, std::uint64_t size)
    : fd_(fd), size_(static_cast<INT64>(std::min<std::uint64_t>(size, INT64_MAX))), window_(kWindowBytes) {}

bool RawFileStream::window_at(INT64 at) {
  if (at >= window_start_ && at < window_start_ + static_cast<INT64>(window_length_)) return true;
  window_start_ = at;
  window_length_ = read_at(fd_, window_.data(), static_cast<std::size_t>(std::min<INT64>(kWindowBytes, size_ - at)), at);
  return window_length_ > 0;
}

int RawFileStream::read(void* out, size_t item_size, size_t count) {
  if (item_size == 0 || count == 0 || position_ >= size_) return 0;
  const std::uint64_t left = static_cast<std::uint64_t>(size_ - position_);
  if (count > left / item_size) count = static_cast<size_t>(left / item_size);
  std::size_t wanted = item_size * count;
  auto* to = static_cast<unsigned char*>(out);
  std::size_t done = 0;
  while (done < wanted) {
    const INT64 at = position_ + static_cast<INT64>(done);
    if (wanted - done >= kWindowBytes) {
      // Large reads (the preview itself) go straight into the caller's buffer.
      const std::size_t n = read_at(fd_, to + done, wanted - done, at);
      done += n;
      if (n == 0) break;
      continue;
    }
    if (!window_at(at)) break;
    const std::size_t offset = static_cast<std::size_t>(at - window_start_);
    const std::size_t n = std::min(wanted - done, window_length_ - offset);
    std::memcpy(to + done, window_.data() + offset, n);
    done += n;
  }
  position_ += static_cast<INT64>(done);
  return static_cast<int>(done / item_size);
}

int RawFileStream::seek(INT64 offset, int whence) {
  INT64 base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = position_; break;
    case SEEK_END: base = size_; break;
    default: return -1;
  }
  // As LibRaw's own memory stream does: clamped to the file.
  if (offset < 0 && base < -offset) {
    position_ = 0;
  } else if (offset > 0 && offset > size_ - base) {
    position_ = size_;
  } else {
    position_ = base + offset;
  }
  return 0;
}

int RawFileStream::get_char() {
  if (position_ >= size_ || !window_at(position_)) return -1;
  return window_[static_cast<std::size_t>(position_++ - window_start_)];
}

char* RawFileStream::gets(char* out, int capacity) {
  if (capacity < 1 || position_ >= size_) return nullptr;
  int filled = 0;
  while (filled < capacity - 1) {
    const int c = get_char();
    if (c < 0) break;
    out[filled++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  out[filled] = '\0';
  return filled > 0 ? out : nullptr;
}

int RawFileStream::scanf_one(const char* format, void* value) {
  // One number or word of at most 24 characters, read from a terminated copy (never from
  // the file's bytes in place, which need not end in a terminator).
  char text[25] = {};
  const INT64 start = position_;
  const int got = read(text, 1, sizeof text - 1);
  position_ = start;
  if (got <= 0) return 0;
  const int result = std::sscanf(text, format, value);
  if (result > 0) {
    // Past the token, as LibRaw's streams leave it.
    int advanced = 0;
    while (position_ < size_) {
      ++position_;
      if (++advanced >= got) break;  // the end of the file, or as far as a token may reach
      const char c = text[advanced];
      if (c == '\0' || c == ' ' || c == '\t' || c == '\n') break;
    }
  }
  return result;
}

}  // namespace albora::intake

#endif

// LibRaw's input read from an open file on demand, so that a RAW file's embedded preview costs
// its header and the preview's own bytes, not the tens of megabytes of raw data beside them.
#pragma once

#if ALBORA_HAVE_LIBRAW

#include <libraw/libraw.h>

#include <cstdint>
#include <vector>

namespace albora::intake {

// Reads through pread (the descriptor's own offset is left alone) with a small window, since
// LibRaw parses headers a few bytes at a time. A failed read counts as the end of the file.
class RawFileStream : public LibRaw_abstract_datastream {
 public:
  RawFileStream(int fd, std::uint64_t size);

  int valid() override { return fd_ >= 0; }
  int read(void* out, size_t item_size, size_t count) override;
  int seek(INT64 offset, int whence) override;
  INT64 tell() override { return position_; }
  INT64 size() override { return size_; }
  int get_char() override;
  char* gets(char* out, int capacity) override;
  int scanf_one(const char* format, void* value) override;
  int eof() override { return position_ >= size_; }
  // Only LibRaw's RED camera decoder asks for one; those files are then developed from bytes.
  void* make_jas_stream() override { return nullptr; }
  int jpeg_src(void*) override { return -1; }

 private:
  // Makes the window hold the byte at `at` (at < size_); false when the file cannot be read.
  bool window_at(INT64 at);

  int fd_;
  INT64 size_;
  INT64 position_ = 0;
  std::vector<unsigned char> window_;
  INT64 window_start_ = 0;
  std::size_t window_length_ = 0;
};

}  // namespace albora::intake

#endif

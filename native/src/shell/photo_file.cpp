/*
 * Opens a path once, judges the leading bytes through that descriptor and hands the same
 * descriptor on to the reader.
 */
#include "shell/photo_file.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <span>
#include <utility>

#include "intake/decoders/image_format.hpp"
#include "shell/system_error.hpp"

namespace albora {

bool starts_like_a_photo(int fd) {
  // A file shorter than the signature is judged by the `filled` bytes alone; an empty one passes
  // an empty span.
  std::array<std::uint8_t, intake::kPhotoSignatureBytes> head{};
  std::size_t filled = 0;
  while (filled < head.size()) {
    // pread leaves the file offset alone, so read_opened_file, which reads from the current
    // position, still gets the first bytes.
    const ssize_t n = ::pread(fd, head.data() + filled, head.size() - filled, static_cast<off_t>(filled));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  return intake::has_photo_signature(std::span<const std::uint8_t>(head.data(), filled));
}

OpenedRegularFile open_photo_file(const std::string& path, std::uint64_t max_bytes) {
  OpenedRegularFile file = open_regular_file(path, max_bytes);
  if (!starts_like_a_photo(file.fd.get())) throw CommandError{std::string(kNotAPhotoText)};
  return file;
}

Bytes read_photo_file(const std::string& path, std::uint64_t max_bytes) {
  return read_opened_file(open_photo_file(path, max_bytes), max_bytes);
}

}  // namespace albora

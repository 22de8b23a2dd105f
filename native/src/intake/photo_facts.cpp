#include "intake/photo_facts.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "intake/cache/rendition_cache.hpp"
#include "intake/decoders/exif_capture_time.hpp"
#include "intake/decoders/image_decoder.hpp"

namespace albora::intake {

namespace {

// The file's first bytes and its modification time; nothing when it cannot be opened.
std::optional<std::vector<std::uint8_t>> read_head(const std::string& path, std::optional<std::int64_t>& modified_ms) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  modified_ms = std::int64_t{info.st_mtim.tv_sec} * 1000 + info.st_mtim.tv_nsec / 1'000'000;
  std::vector<std::uint8_t> head(kCaptureTimeHeadBytes);
  std::size_t filled = 0;
  while (filled < head.size()) {
    const ssize_t n = ::read(fd, head.data() + filled, head.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  head.resize(filled);
  return head;
}

std::optional<Focus> focus_of(const std::string& path, std::uint32_t thumb_max, const std::string& cache_directory) {
  Result<Bundle> bundle = renditions_for_path(path, thumb_max, 0, cache_directory);
  if (!bundle.ok()) return std::nullopt;
  const auto header = read_bundle_header(bundle.value());
  if (!header || header->thumbnail_length == 0) return std::nullopt;
  const std::span<const std::uint8_t> thumbnail(bundle.value().data() + kBundleHeaderSize, header->thumbnail_length);
  try {
    return attention_focus(decode_image(thumbnail));
  } catch (const DecodeError&) {
    return std::nullopt;
  }
}

}  // namespace

PhotoFacts read_photo_facts(const std::string& path, std::uint32_t thumb_max, const std::string& cache_directory) {
  PhotoFacts facts;
  if (const auto head = read_head(path, facts.modified_ms)) {
    if (const auto time = read_capture_time(*head)) facts.captured_ms = time->epoch_ms;
  }
  if (!cache_directory.empty()) facts.focus = focus_of(path, thumb_max, cache_directory);
  return facts;
}

}  // namespace albora::intake

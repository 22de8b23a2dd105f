#include "intake/cache/rendition_cache.hpp"


#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <new>
#include <utility>
#include <optional>
#include <cerrno>
#include <cstdio>

#include "intake/decoders/decode_memory_budget.hpp"
#include "intake/image.hpp"
#include "intake/cache/os_error.hpp"
#include "intake/cache/siphash.hpp"
#include "intake/colour/srgb_conversion.hpp"
#include "shell/regular_file.hpp"

namespace albora::intake {

namespace {

// Feeds a path's components: split at '/', skipping empty components and a "." right after a
// separator, then a running count mixed from the component lengths.
void feed_path(SipHasher13& hasher, std::string_view path) {
  std::uint64_t count = 0;
  std::size_t component_start = 0;
  auto feed = [&](std::size_t begin, std::size_t end) {
    if (end <= begin) return;
    hasher.write(path.substr(begin, end - begin));
    count = std::rotr(count + (end - begin), 2);
  };
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    feed(component_start, i);
    component_start = i + 1;
    const std::string_view tail = path.substr(component_start);
    if (tail == "." || (tail.size() >= 2 && tail[0] == '.' && tail[1] == '/')) component_start += 1;
  }
  feed(component_start, path.size());
  hasher.write_u64(count);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, so that a failing close (a late write error) can be reported.
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

Failure os_failure(int error_number) { return Failure{os_error_text(error_number)}; }

// The cache entry, when it exists and is a complete bundle.
std::optional<Bundle> read_entry(const std::string& entry_path) {
  auto entry = read_whole_file(entry_path);
  if (!entry.ok() || entry.value().size() <= 24) return std::nullopt;
  // A bundle whose length disagrees with its own header was cut short (a crash between write
  // and rename reaching the disk, a full disk): rebuild it rather than hand it out.
  if (!read_bundle_header(entry.value())) return std::nullopt;
  return std::move(entry.value());
}

std::optional<std::string> write_all(int fd, const Bundle& bundle) {
  std::size_t done = 0;
  while (done < bundle.size()) {
    const ssize_t n = ::write(fd, bundle.data() + done, bundle.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error_text(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

// The cache folder and any missing parents, each private to the user: the entries are
// thumbnails of private photos. A folder made before, with wider access, is narrowed.
std::optional<std::string> make_private_directory(const std::string& directory) {
  struct stat info {};
  if (::stat(directory.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode)) return os_error_text(ENOTDIR);
    if ((info.st_mode & 077) != 0 && info.st_uid == ::geteuid()) (void)::chmod(directory.c_str(), 0700);
    return std::nullopt;
  }
  for (std::size_t slash = directory.find('/', 1);; slash = directory.find('/', slash + 1)) {
    const std::string prefix = directory.substr(0, slash);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return os_error_text(errno);
    if (slash == std::string::npos) break;
  }
  return std::nullopt;
}

// Writes the bundle to a temporary file and renames it onto the entry. Errors up to the
// rename fail the request; a failed rename only loses the cache entry.
std::optional<std::string> store_entry(const std::string& directory, std::uint64_t key, const Bundle& bundle) {
  if (auto error = make_private_directory(directory)) return error;

  const std::string temporary = directory + "/" + cache_temporary_name(key);
  FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (fd.get() < 0) return os_error_text(errno);
  std::optional<std::string> error = write_all(fd.get(), bundle);
  if (fd.close() != 0 && !error) error = os_error_text(errno);
  if (error) {
    ::unlink(temporary.c_str());
    return error;
  }
  const std::string entry = directory + "/" + cache_entry_name(key);
  if (std::rename(temporary.c_str(), entry.c_str()) != 0) ::unlink(temporary.c_str());
  return std::nullopt;
}

}  // namespace

std::uint64_t rendition_cache_key(const CacheKeyInput& input) {
  SipHasher13 hasher;
  hasher.write(kRenditionCacheTag);
  hasher.write_u8(0xFF);
  hasher.write(kColourHandling);
  hasher.write_u8(0xFF);
  feed_path(hasher, input.path);
  hasher.write_u64(input.size);
  hasher.write_u128(input.modified_ns);
  hasher.write_u32(input.thumb_max);
  hasher.write_u32(input.display_max);
  return hasher.finish();
}

std::string cache_entry_name(std::uint64_t key) {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(key));
  return name;
}

std::string cache_temporary_name(std::uint64_t key) {
  static std::atomic<std::uint64_t> sequence{0};
  char name[96];
  std::snprintf(name, sizeof name, "%016llx.%ld.%llu.tmp", static_cast<unsigned long long>(key),
                static_cast<long>(::getpid()), static_cast<unsigned long long>(sequence.fetch_add(1)));
  return name;
}

namespace {

Result<std::vector<std::uint8_t>> read_file_checked(const std::string& path);
Result<Bundle> cached_renditions(const std::string& path, std::uint32_t thumb_max, std::uint32_t display_max,
                                 const std::string& cache_directory, RenditionTrace* trace, CacheOutcome* outcome);

Result<FileDescriptor> open_for_reading(const std::string& path) {
  // Non-blocking, so that a FIFO cannot stall the open; it is turned away when read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return os_failure(errno);
  return FileDescriptor(fd);
}

// The whole content of an open file whose fstat gave `info`.
Result<std::vector<std::uint8_t>> read_open_file(const FileDescriptor& fd, const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return os_failure(EISDIR);
  // Devices and pipes may never end (/dev/zero) or never answer.
  if (!S_ISREG(info.st_mode)) return Failure{std::string(kNotRegularFileText)};
  if (static_cast<std::uint64_t>(info.st_size) > kMaxReadFileBytes) return Failure{std::string(kFileTooLargeText)};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  for (;;) {
    std::uint8_t overflow[16384];
    // Reading into the buffer while it has room; past its end (the file grew since fstat, or
    // reports no size) through a small buffer, so a file of the reported size is read into
    // exactly one allocation.
    const bool room = filled < bytes.size();
    std::uint8_t* target = room ? bytes.data() + filled : overflow;
    const std::size_t wanted = room ? bytes.size() - filled : sizeof overflow;
    const ssize_t n = ::read(fd.get(), target, wanted);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_failure(errno);
    }
    if (n == 0) break;
    if (!room) {
      if (bytes.size() + static_cast<std::size_t>(n) > kMaxReadFileBytes) {
        return Failure{std::string(kFileTooLargeText)};
      }
      bytes.insert(bytes.end(), overflow, overflow + n);
    }
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  return bytes;
}

// Allocations (the source buffer, up to its cap) may fail: that is an error text, never an
// exception that ends the process.
template <class T, class Work>
Result<T> without_exceptions(Work work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return Failure{"Out of memory while making the renditions"};
  } catch (const std::exception& e) {
    return Failure{e.what()};
  }
}

}  // namespace

Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path) {
  return without_exceptions<std::vector<std::uint8_t>>([&] { return read_file_checked(path); });
}

Result<Bundle> renditions_for_path(const std::string& path, std::uint32_t thumb_max, std::uint32_t display_max,
                                   const std::string& cache_directory, RenditionTrace* trace, CacheOutcome* outcome) {
  return without_exceptions<Bundle>(
      [&] { return cached_renditions(path, thumb_max, display_max, cache_directory, trace, outcome); });
}

namespace {

Result<std::vector<std::uint8_t>> read_file_checked(const std::string& path) {
  auto fd = open_for_reading(path);
  if (!fd.ok()) return Failure{fd.error()};
  struct stat info {};
  if (::fstat(fd.value().get(), &info) != 0) return os_failure(errno);
  return read_open_file(fd.value(), info);
}

Result<Bundle> cached_renditions(const std::string& path, std::uint32_t thumb_max, std::uint32_t display_max,
                                 const std::string& cache_directory, RenditionTrace* trace, CacheOutcome* outcome) {
  // The key comes from the very file that is read: a file replaced between a stat and the open
  // would otherwise store its renditions under the metadata of the one before.
  auto fd = open_for_reading(path);
  if (!fd.ok()) return Failure{fd.error()};
  struct stat info {};
  if (::fstat(fd.value().get(), &info) != 0) return os_failure(errno);
  const unsigned __int128 modified_ns =
      info.st_mtim.tv_sec < 0 ? 0
                              : static_cast<unsigned __int128>(info.st_mtim.tv_sec) * 1'000'000'000u +
                                    static_cast<unsigned __int128>(info.st_mtim.tv_nsec);
  const std::uint64_t key = rendition_cache_key(
      {path, static_cast<std::uint64_t>(info.st_size), modified_ns, thumb_max, display_max});

  if (auto cached = read_entry(cache_directory + "/" + cache_entry_name(key))) {
    if (outcome) *outcome = CacheOutcome::Hit;
    return std::move(*cached);
  }
  if (outcome) *outcome = CacheOutcome::Built;

  Result<Bundle> bundle = [&]() -> Result<Bundle> {
    // The source counts against the decode budget from before it is read until it is released.
    DecodeMemoryScope memory;
    // A camera RAW file's renditions come from its embedded preview: reading the raw data
    // around it would cost more than the whole decode.
    if (S_ISREG(info.st_mode)) {
      if (auto from_preview = build_rendition_bundle_from_raw_preview(
              fd.value().get(), static_cast<std::uint64_t>(info.st_size), thumb_max, display_max, trace)) {
        return std::move(*from_preview);
      }
    }
    try {
      if (S_ISREG(info.st_mode)) hold_source_memory(static_cast<std::uint64_t>(info.st_size));
    } catch (const DecodeError& e) {
      return Failure{e.what()};
    }
    auto source = read_open_file(fd.value(), info);
    if (!source.ok()) return Failure{source.error()};
    return build_rendition_bundle(source.value(), thumb_max, display_max, trace);
  }();  // the source bytes are released before the bundle is written
  if (!bundle.ok()) return bundle;
  if (auto error = store_entry(cache_directory, key, bundle.value())) return Failure{*error};
  return bundle;
}

}  // namespace

}  // namespace albora::intake

/*
 * Builds sealed memfds from bytes in memory or from an open file, and checks and reads such files
 * on the receiving end. Both builders keep one order: create the memfd with sealing allowed, fill
 * it, add the seals, and only then move the descriptor into the result, so a result with `error`
 * set carries no descriptor. On the other end sealed_file_problem has to come before the readers,
 * which take the size as given. The functions share no state, only the set of seals that one side
 * adds and the other demands.
 */
#include "shell/webext/sealed_memory.hpp"

#include <fcntl.h>
#include <sys/mman.h>  // memfd_create
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace albora {
namespace {

// F_SEAL_SEAL closes the set itself: no further seal can be added afterwards.
constexpr int kRequiredSeals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

SealedFile seal_bytes(const void* data, std::size_t size) {
  SealedFile out;
  UniqueFd fd(memfd_create("albora-bridge", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd) {
    out.error = errno_text("memfd_create");
    return out;
  }
  // write() rather than a mapping: one copy into the file's pages, no faults on our side.
  const auto* at = static_cast<const std::uint8_t*>(data);
  // One write may take only part of the bytes, so the loop goes on from where it stopped. With
  // `size` 0 it never runs, and the result is a sealed empty file.
  std::size_t left = size;
  while (left > 0) {
    ssize_t n = ::write(fd.get(), at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      out.error = errno_text("write to memfd");
      return out;
    }
    at += n;
    left -= static_cast<std::size_t>(n);
  }
  // The seals go on last, because F_SEAL_WRITE would refuse the writes above.
  if (fcntl(fd.get(), F_ADD_SEALS, kRequiredSeals) != 0) {
    out.error = errno_text("sealing memfd");
    return out;
  }
  out.fd = std::move(fd);
  out.size = size;
  return out;
}

SealedFile seal_file_contents(int source, std::uint64_t max_bytes, const std::string& too_large_text) {
  SealedFile out;
  // Saves errno before building the text. `out` is captured by reference, so the return has to
  // move it explicitly.
  auto fail = [&](const char* what) {
    out.error_number = errno;
    out.error = errno_text(what);
    out.fd.reset();
    return std::move(out);
  };
  UniqueFd fd(memfd_create("albora-bridge", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd) return fail("memfd_create");
  std::uint64_t done = 0;
  bool by_copy = false;  // sendfile refused this pair of files: plain reads and writes
  for (;;) {
    // One byte past the bound is asked for, to tell a file at the bound from a longer one.
    const std::uint64_t room = max_bytes - std::min(done, max_bytes) + 1;
    // With max_bytes 10 the first round asks for 11 bytes. Once 10 are copied, room is 1: another
    // byte makes `done` 11 and the copy fails, while 0 means the file ended at the bound.
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(room, std::uint64_t{1} << 30));
    ssize_t n;
    if (!by_copy) {
      n = ::sendfile(fd.get(), source, nullptr, wanted);
      // Switching is allowed only while nothing has been copied; a later EINVAL is reported as a
      // failed read.
      if (n < 0 && (errno == EINVAL || errno == ENOSYS) && done == 0) {
        by_copy = true;
        continue;
      }
    } else {
      std::uint8_t chunk[65536];
      n = ::read(source, chunk, std::min(wanted, sizeof chunk));
      if (n > 0) {
        // The source has already moved past this chunk, so all of it must be written before the
        // next read.
        for (ssize_t at = 0; at < n;) {
          ssize_t w = ::write(fd.get(), chunk + at, static_cast<std::size_t>(n - at));
          if (w < 0 && errno == EINTR) continue;
          if (w <= 0) return fail("write to memfd");
          at += w;
        }
      }
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("reading the file");
    if (n == 0) break;
    done += static_cast<std::uint64_t>(n);
    if (done > max_bytes) {
      // error_number stays 0 here, which tells this refusal from a failure of the system.
      out.error = too_large_text;
      return out;
    }
  }
  if (fcntl(fd.get(), F_ADD_SEALS, kRequiredSeals) != 0) return fail("sealing memfd");
  out.fd = std::move(fd);
  out.size = done;
  return out;
}

std::optional<std::string> sealed_file_problem(int fd, std::uint64_t size) {
  struct stat st{};
  if (fstat(fd, &st) != 0) return errno_text("fstat");
  // An ordinary file on disk passes this test too; asking for its seals is what tells it apart.
  if (!S_ISREG(st.st_mode)) return "the buffer is not a memory file";
  int seals = fcntl(fd, F_GET_SEALS);
  if (seals < 0) return "the buffer is not a sealable memory file";
  // Compared through the mask, so seals beyond the required ones do no harm.
  if ((seals & kRequiredSeals) != kRequiredSeals) return "the buffer is not sealed";
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) != size) {
    return "the buffer holds " + std::to_string(st.st_size) + " bytes, not the " + std::to_string(size) + " announced";
  }
  return std::nullopt;
}

void read_sealed_into(int fd, void* dest, std::size_t size) {
  auto* out = static_cast<std::uint8_t*>(dest);
  std::size_t done = 0;
  while (done < size) {
    // Reads at explicit offsets: the sender's writes left the file offset at the end, and a
    // descriptor passed between processes shares that offset, so a plain read() would find
    // nothing.
    ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::runtime_error(errno_text("reading the buffer"));
    if (n == 0) throw std::runtime_error("the buffer ended early");
    done += static_cast<std::size_t>(n);
  }
}

std::vector<std::uint8_t> read_sealed(int fd, std::size_t size) {
  std::vector<std::uint8_t> out(size);
  read_sealed_into(fd, out.data(), size);
  return out;
}

}  // namespace albora

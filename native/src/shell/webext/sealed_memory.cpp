#include "shell/webext/sealed_memory.hpp"

#include <fcntl.h>
#include <sys/mman.h>  // memfd_create
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace albora {
namespace {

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
  if (fcntl(fd.get(), F_ADD_SEALS, kRequiredSeals) != 0) {
    out.error = errno_text("sealing memfd");
    return out;
  }
  out.fd = std::move(fd);
  return out;
}

std::optional<std::string> sealed_file_problem(int fd, std::uint64_t size) {
  struct stat st{};
  if (fstat(fd, &st) != 0) return errno_text("fstat");
  if (!S_ISREG(st.st_mode)) return "the buffer is not a memory file";
  int seals = fcntl(fd, F_GET_SEALS);
  if (seals < 0) return "the buffer is not a sealable memory file";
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

// Small helpers shared by the native test suites.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>
#include <iterator>
#include <string>
#include <utility>

#include "shell/command.hpp"
#include "shell/executor.hpp"
#include "shell/webext/sealed_memory.hpp"

namespace albora::testing {

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "albora-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }
  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::filesystem::path path_;
};

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// `rest` after the first bytes of a JPEG file: enough for the checks that tell a photo by its
// signature, though no decoder could read it.
inline std::string jpeg_start(const std::string& rest = "") { return std::string("\xFF\xD8\xFF\xE0", 4) + rest; }

inline Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }
inline std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The bytes of a byte reply, in a buffer or in a sealed file (checked to be sealed and of the
// announced size); throws for any other reply.
inline Bytes reply_bytes(const Reply& reply) {
  if (reply.is_bytes()) return reply.bytes();
  const SealedBytes& sealed = reply.sealed_bytes();
  if (auto problem = sealed_file_problem(sealed.file->get(), sealed.size)) throw std::runtime_error(*problem);
  return read_sealed(sealed.file->get(), static_cast<std::size_t>(sealed.size));
}

inline Call json_call(std::string name, Json args = Json::object()) {
  Call call;
  call.name = std::move(name);
  call.args = std::move(args);
  return call;
}

inline Call body_call(std::string name, Bytes body, std::map<std::string, std::string> headers = {}) {
  Call call;
  call.name = std::move(name);
  call.body = std::move(body);
  call.headers = std::move(headers);
  return call;
}

// An executor that only queues: the test decides when tasks and main-thread work run.
class QueueExecutor : public Executor {
 public:
  void run_task(std::function<void()> work) override { tasks.push_back(std::move(work)); }
  void run_on_main(std::function<void()> work) override { main.push_back(std::move(work)); }

  void drain() {
    while (!tasks.empty() || !main.empty()) {
      while (!tasks.empty()) {
        auto work = std::move(tasks.front());
        tasks.pop_front();
        work();
      }
      while (!main.empty()) {
        auto work = std::move(main.front());
        main.pop_front();
        work();
      }
    }
  }

  std::deque<std::function<void()>> tasks;
  std::deque<std::function<void()>> main;
};

// A file created (or emptied) and held open for the life of the object.
class UniqueFile {
 public:
  explicit UniqueFile(const std::string& path) : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {
    if (fd_ < 0) throw std::runtime_error("cannot create " + path);
  }
  UniqueFile(UniqueFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFile(const UniqueFile&) = delete;
  UniqueFile& operator=(const UniqueFile&) = delete;
  ~UniqueFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

inline mode_t current_umask() {
  // Reading the mask means setting it; tests run this before starting any threads.
  mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

}  // namespace albora::testing

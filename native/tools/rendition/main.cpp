// albora-rendition: makes rendition bundles from photo files on the command line, with the
// same engine and cache as the application.
//
//   albora-rendition [--bytes] THUMB_MAX DISPLAY_MAX [--cache DIR] [--out DIR] [--jobs N] FILE...
//
// One file without --out: the bundle goes to standard output. With --out DIR: each bundle
// is written to DIR/<file name>.bundle. --bytes builds from the file's bytes and bypasses the
// cache (like import_renditions_from_bytes); otherwise the cache is used (like
// import_renditions), in --cache DIR or the application's own cache folder. --jobs N works
// on N files at a time. --trace reports, on standard error, how each file was decoded and, with
// one job, how far the process's peak memory rose above its resident memory during that file
// (then without the application's memory reuse, so that freed memory leaves at once).
// Errors go to standard error; the exit status is 1 if any file failed.
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "intake/cache/cache_directory.hpp"
#include "intake/memory_reuse.hpp"
#include "intake/cache/rendition_cache.hpp"

namespace {

using namespace albora::intake;

struct Options {
  bool from_bytes = false;
  std::uint32_t thumb_max = 0;
  std::uint32_t display_max = 0;
  std::string cache_directory;
  std::string out_directory;
  unsigned jobs = 1;
  bool trace = false;
  std::vector<std::string> files;
};

constexpr const char* kUsage =
    "usage: albora-rendition [--bytes] [--trace] THUMB_MAX DISPLAY_MAX [--cache DIR] [--out DIR] [--jobs N] FILE...\n";

std::optional<std::uint32_t> parse_u32(const std::string& text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--bytes") {
      options.from_bytes = true;
    } else if (arg == "--trace") {
      options.trace = true;
    } else if (arg == "--cache" || arg == "--out" || arg == "--jobs") {
      const auto v = value();
      if (!v) return std::nullopt;
      if (arg == "--cache") options.cache_directory = *v;
      if (arg == "--out") options.out_directory = *v;
      if (arg == "--jobs") {
        const auto jobs = parse_u32(*v);
        if (!jobs || *jobs == 0) return std::nullopt;
        options.jobs = *jobs;
      }
    } else if (arg == "--") {
      for (++i; i < argc; ++i) positional.emplace_back(argv[i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return std::nullopt;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() < 3) return std::nullopt;
  const auto thumb = parse_u32(positional[0]);
  const auto display = parse_u32(positional[1]);
  if (!thumb || !display) return std::nullopt;
  options.thumb_max = *thumb;
  options.display_max = *display;
  options.files.assign(positional.begin() + 2, positional.end());
  if (options.files.size() > 1 && options.out_directory.empty()) return std::nullopt;
  return options;
}

std::string base_name(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool write_file(const std::string& path, const Bundle& bundle, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  const bool ok = std::fwrite(bundle.data(), 1, bundle.size(), file) == bundle.size();
  if (std::fclose(file) != 0 || !ok) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS").
long status_kib(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  long value = 0;
  const std::size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, field, n) == 0 && line[n] == ':') value = std::strtol(line + n + 1, nullptr, 10);
  }
  std::fclose(status);
  return value;
}

// Starts a new peak-memory measurement: resets the kernel's high-water mark to the current
// resident size and returns that size.
long start_peak_measurement() {
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
  return status_kib("VmRSS");
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> parsed = parse_options(argc, argv);
  if (!parsed) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  Options options = *parsed;
  // The application's allocator policy, so the tool times the engine as it runs there; except
  // when it measures each file's peak memory, which needs freed memory to go back at once.
  if (!(options.trace && options.jobs == 1)) albora::keep_freed_memory_for_reuse();
  if (!options.from_bytes && options.cache_directory.empty()) {
    auto directory = rendition_cache_directory();
    if (!directory.ok()) {
      std::fprintf(stderr, "albora-rendition: %s\n", directory.error().c_str());
      return 1;
    }
    options.cache_directory = directory.value();
  }

  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex stderr_mutex;
  auto report = [&](const std::string& file, const std::string& text) {
    std::lock_guard lock(stderr_mutex);
    std::fprintf(stderr, "%s: %s\n", file.c_str(), text.c_str());
    failed = true;
  };

  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < options.files.size();) {
      const std::string& file = options.files[i];
      const long resident_before = options.trace && options.jobs == 1 ? start_peak_measurement() : 0;
      RenditionTrace trace;
      CacheOutcome outcome = CacheOutcome::Built;
      std::uint64_t source_bytes = 0;
      Result<Bundle> bundle = [&]() -> Result<Bundle> {
        if (!options.from_bytes) {
          return renditions_for_path(file, options.thumb_max, options.display_max, options.cache_directory, &trace,
                                     &outcome);
        }
        auto bytes = read_whole_file(file);
        if (!bytes.ok()) return Failure{bytes.error()};
        source_bytes = bytes.value().size();
        return build_rendition_bundle(bytes.value(), options.thumb_max, options.display_max, &trace);
      }();
      if (options.trace && bundle.ok()) {
        std::lock_guard lock(stderr_mutex);
        if (outcome == CacheOutcome::Hit) {
          std::fprintf(stderr, "%s: cache hit\n", file.c_str());
        } else {
          std::fprintf(stderr, "%s: %s k=%d decoded=%ux%ux%d orientation=%u colour=%s source_bytes=%llu", file.c_str(),
                       trace.dc_only ? "fast-dc" : trace.fast_path ? "fast" : "general", trace.idct_scale,
                       trace.decoded_width, trace.decoded_height, trace.decoded_channels, trace.orientation,
                       std::string(colour_outcome_name(trace.colour)).c_str(),
                       static_cast<unsigned long long>(source_bytes));
          if (options.jobs == 1) std::fprintf(stderr, " peak_growth_kib=%ld", status_kib("VmHWM") - resident_before);
          std::fputc('\n', stderr);
        }
      }
      if (!bundle.ok()) {
        report(file, bundle.error());
        continue;
      }
      if (options.out_directory.empty()) {
        if (std::fwrite(bundle.value().data(), 1, bundle.value().size(), stdout) != bundle.value().size()) {
          report(file, "could not write to standard output");
        }
        continue;
      }
      std::string error;
      if (!write_file(options.out_directory + "/" + base_name(file) + ".bundle", bundle.value(), error)) {
        report(file, error);
      }
    }
  };

  std::vector<std::thread> workers;
  for (unsigned j = 1; j < std::min<std::size_t>(options.jobs, options.files.size()); ++j) workers.emplace_back(work);
  work();
  for (auto& worker : workers) worker.join();
  if (std::fflush(stdout) != 0) return 1;
  return failed ? 1 : 0;
}

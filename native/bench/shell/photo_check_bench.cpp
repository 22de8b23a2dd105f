// albora_photo_check_bench [FILES] [WORK_DIR]
//
// What the photo check adds to the commands that answer for paths. FILES (default 2000) small
// files that begin like JPEGs stand for the placed photos of a large album: file_versions over
// all of them (open, read the first bytes, fstat, close per file) against a plain stat of each,
// as the command did before; then one 24 MB photo read whole, with and without the check. Each
// figure is the median of 15 runs, from the page cache (the files were just written).
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "intake/files/file_commands.hpp"
#include "shell/photo_file.hpp"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

static double median_ms(const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < 15; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

static void write_photo_like(const fs::path& path, std::size_t size) {
  std::string bytes(size, 'x');
  bytes.replace(0, 4, "\xFF\xD8\xFF\xE0", 4);
  std::ofstream(path, std::ios::binary) << bytes;
}

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
  const fs::path work = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "albora-photo-check-bench";
  fs::remove_all(work);
  fs::create_directories(work);
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    paths.push_back((work / ("IMG_" + std::to_string(i) + ".jpg")).string());
    write_photo_like(paths.back(), 20000);
  }
  const std::string big = (work / "large.jpg").string();
  write_photo_like(big, 24u << 20);

  std::size_t listed = 0;
  const double checked = median_ms([&] { listed = albora::file_versions_of(paths).size(); });
  const double stat_only = median_ms([&] {
    for (const auto& path : paths) {
      struct stat st {};
      (void)::stat(path.c_str(), &st);
    }
  });
  const double read_checked = median_ms([&] { (void)albora::read_photo_file(big); });
  const double read_plain = median_ms([&] { (void)albora::read_regular_file(big); });

  std::printf("file_versions, %d photos (%zu listed): %.2f ms (%.1f us a file); stat alone: %.2f ms (%.1f us a file)\n",
              count, listed, checked, checked * 1000 / count, stat_only, stat_only * 1000 / count);
  std::printf("one 24 MB photo read whole: %.2f ms with the check, %.2f ms without\n", read_checked, read_plain);
  fs::remove_all(work);
  return listed == static_cast<std::size_t>(count) ? 0 : 1;
}

// Relinking an album whose originals moved, measured through the native commands relinking
// uses (not a test): COUNT photos are linked into a folder that is then renamed. Relinking
// first tries every recorded path (six at a time, all fail), then the user locates one photo
// by hand and the rest are found by name in its folder: one folder listing and a rendition
// bundle (400 + 1400) per photo, one after another. Run with a fresh rendition cache (cold)
// and again with the cache it filled (warm).
//
// Usage: albora-relink-bench PHOTOSET_DIR [COUNT] [WORK_DIR]   (see scripts/bench-relink.sh)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/scripted_platform.hpp"
#include "shell/app_commands.hpp"
#include "shell/services.hpp"

namespace fs = std::filesystem;
using namespace albora;

namespace {

Call json_call(std::string name, Json args) {
  Call call;
  call.name = std::move(name);
  call.args = std::move(args);
  return call;
}

struct Figures {
  double paths_tried = 0;
  double found_by_name = 0;
  int relinked = 0;
};

Figures relink(const CommandTable& table, Services& services, const std::vector<std::string>& old_paths, const fs::path& moved) {
  using clock = std::chrono::steady_clock;
  Figures figures;
  auto renditions = [&](const std::string& path) {
    return table.dispatch(json_call("import_renditions", {{"path", path}, {"thumbMax", 400}, {"displayMax", 1400}}), services);
  };

  auto start = clock::now();
  std::vector<std::thread> workers;
  std::atomic<std::size_t> next{0};
  for (int w = 0; w < 6; ++w) {
    workers.emplace_back([&] {
      for (std::size_t i; (i = next++) < old_paths.size();) renditions(old_paths[i]);
    });
  }
  for (auto& worker : workers) worker.join();
  figures.paths_tried = std::chrono::duration<double>(clock::now() - start).count();

  start = clock::now();
  const std::string chosen = (moved / fs::path(old_paths.front()).filename()).string();
  if (!renditions(chosen).is_error()) figures.relinked += 1;
  const Reply listing = table.dispatch(json_call("list_photo_files", {{"folder", moved.string()}}), services);
  for (const auto& file : listing.json()) {
    const std::string path = file["path"];
    if (path != chosen && !renditions(path).is_error()) figures.relinked += 1;
  }
  figures.found_by_name = std::chrono::duration<double>(clock::now() - start).count();
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PHOTOSET_DIR [COUNT] [WORK_DIR]\n", argv[0]);
    return 2;
  }
  const fs::path photoset = argv[1];
  const int count = argc > 2 ? std::atoi(argv[2]) : 300;
  const fs::path work = fs::absolute(argc > 3 ? argv[3] : "build/bench-relink");

  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(photoset)) {
    if (entry.path().extension() == ".jpg") sources.push_back(entry.path());
  }
  std::sort(sources.begin(), sources.end());
  if (sources.empty()) {
    std::fprintf(stderr, "no photos in %s: run ../shared/photoset/make-photoset.sh %s\n", photoset.c_str(), photoset.c_str());
    return 1;
  }

  fs::remove_all(work);
  const fs::path old_folder = work / "camera";
  const fs::path moved = work / "moved-trip";
  fs::create_directories(old_folder);
  std::vector<std::string> old_paths;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.jpg", i + 1);
    fs::create_hard_link(sources[static_cast<std::size_t>(i) % sources.size()], old_folder / name);
    old_paths.push_back((old_folder / name).string());
  }
  fs::rename(old_folder, moved);
  // A cache of this run's own, empty at the start.
  ::setenv("XDG_CACHE_HOME", (work / "cache").c_str(), 1);

  ScriptedPlatform platform;
  Services services{platform};
  const CommandTable table = build_app_command_table();
  std::printf("relinking %d moved photos (%zu distinct originals, hard links)\n", count, std::min(sources.size(), static_cast<std::size_t>(count)));
  std::printf("%-6s %14s %16s %10s %10s\n", "cache", "paths tried s", "found by name s", "total s", "relinked");
  for (const char* pass : {"cold", "warm"}) {
    const Figures f = relink(table, services, old_paths, moved);
    std::printf("%-6s %14.3f %16.3f %10.3f %10d\n", pass, f.paths_tried, f.found_by_name, f.paths_tried + f.found_by_name, f.relinked);
  }
  return 0;
}

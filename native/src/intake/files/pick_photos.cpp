/*
 * Lets the user choose photos in the platform's file dialog, filtered by kPhotoExtensions, and
 * answers with one JSON record for each path that picked_file_records accepts. The records are
 * built from the paths and a stat call; no file is opened here.
 */
#include "intake/files/pick_photos.hpp"

#include <sys/stat.h>

#include <cstdint>

#include "intake/files/photo_extensions.hpp"
#include "shell/services.hpp"
#include "shell/utf8.hpp"

namespace albora {

namespace {

// "/a/b.jpg" gives "b.jpg"; a path ending in a slash gives an empty name, which
// picked_file_records skips. The view points into `path`, which must outlive it.
std::string_view last_component(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::uint64_t size_or_zero(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

Reply pick_photos(const Call&, Services& services) {
  PickFilesRequest request;
  request.filters.push_back({"Images", std::vector<std::string>(kPhotoExtensions.begin(), kPhotoExtensions.end())});
  return picked_file_records(services.platform.pick_files(request));
}

}  // namespace

Json picked_file_records(const std::vector<std::string>& paths) {
  Json records = Json::array();
  for (const auto& path : paths) {
    const std::string_view name = last_component(path);
    if (name.empty() || name == "." || name == "..") continue;
    if (!is_valid_utf8(path)) continue;
    records.push_back({{"path", path}, {"name", std::string(name)}, {"size", size_or_zero(path)}});
  }
  return records;
}

void register_pick_photos_command(CommandTable& table) { table.add("pick_photos", Mode::Task, pick_photos); }

}  // namespace albora

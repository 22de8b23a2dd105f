/*
 * Copies stretches of an open read session into separately named files in a per-user folder, and
 * removes them when a session is discarded or a sweep finds them unreferenced. extract_original
 * and skip_chunk both advance the session's one file position, so calls must follow the order of
 * the bytes in the file. The names recorded in the session tie this together: discarding unlinks
 * them, and the sweep spares them while the session is open. is_carried_name accepts the shape
 * that generated_stem and extension_for_type produce, which keeps the sweep off other files.
 */
#include "documents/carried_originals.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "documents/file_io.hpp"
#include "documents/session_args.hpp"
#include "shell/app_folders.hpp"
#include "shell/args.hpp"
#include "shell/regular_file.hpp"
#include "shell/system_error.hpp"
#include "shell/unique_fd.hpp"

namespace albora {
namespace {

// Counts both the random bytes and the characters made from them. is_carried_name expects the dot
// at this index, so after a change the sweep would pass over copies named earlier.
constexpr std::size_t kStemLength = 24;
// Read both ways: type to extension when naming, extension alone when sweeping. The count must
// equal the rows, since a spare empty row would make a name ending in its dot pass as a copy.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kExtensions = {{
    {"image/jpeg", "jpg"},
    {"image/png", "png"},
    {"image/webp", "webp"},
    {"image/gif", "gif"},
    {"image/tiff", "tif"},
    {"image/bmp", "bmp"},
    {"image/x-ms-bmp", "bmp"},
    {"image/heic", "heic"},
    {"image/heif", "heif"},
    {"image/avif", "avif"},
    {"image/x-adobe-dng", "dng"},
    {"image/x-canon-cr2", "cr2"},
    {"image/x-canon-cr3", "cr3"},
    {"image/x-nikon-nef", "nef"},
    {"image/x-sony-arw", "arw"},
    {"image/x-fuji-raf", "raf"},
    {"image/x-olympus-orf", "orf"},
    {"image/x-panasonic-rw2", "rw2"},
}};

std::string generated_stem() {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  unsigned char raw[kStemLength];
  if (::getrandom(raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) {
    throw CommandError{"No random name could be made for a carried original: " + last_system_error_text()};
  }
  std::string out;
  // One character per byte: 200 % 36 is 20, which gives 'k'.
  for (unsigned char b : raw) out += kDigits[b % 36];
  return out;
}

// What the read session's file still holds past its position.
std::uint64_t bytes_left(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw CommandError{last_system_error_text()};
  const off_t pos = ::lseek(fd, 0, SEEK_CUR);
  if (pos < 0) throw CommandError{last_system_error_text()};
  // A position at or past the end gives 0, since the unsigned difference would otherwise wrap to a
  // huge length. Size 1000 at position 400 gives 600.
  return pos >= st.st_size ? 0 : static_cast<std::uint64_t>(st.st_size - pos);
}

}  // namespace

std::optional<std::string> carried_originals_folder_for(const char* xdg_data_home, const char* home) {
  return app_folder_for(xdg_data_home, home, ".local/share", kCarriedFolderName);
}

std::string carried_originals_folder(const Services& services) {
  if (!services.carried_originals_folder.empty()) return services.carried_originals_folder;
  if (auto folder = carried_originals_folder_for(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))) return *folder;
  throw CommandError{"The per-user data folder could not be determined"};
}

void ensure_private_folder(const std::string& folder) {
  std::error_code error;
  // The error is not looked at here: without its parent, the mkdir below fails and reports it.
  std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), error);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw CommandError{last_system_error_text()};
  struct stat st {};
  // lstat does not follow a link, so a link to a directory fails the S_ISDIR test.
  if (::lstat(folder.c_str(), &st) != 0) throw CommandError{last_system_error_text()};
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    throw CommandError{"The folder for carried originals is not a private folder of this user: " + folder};
  }
  if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) throw CommandError{last_system_error_text()};
}

std::string_view extension_for_type(std::string_view type) {
  for (const auto& [known, extension] : kExtensions) {
    if (type == known) return extension;
  }
  return "jpg";
}

bool is_carried_name(std::string_view name) {
  const auto dot = name.find('.');
  // Also refuses a name without a dot, as npos differs too. The extension is all that follows the
  // first dot, so "jpg.part" does not match.
  if (dot != kStemLength) return false;
  for (char c : name.substr(0, dot)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
  }
  const std::string_view extension = name.substr(dot + 1);
  for (const auto& [type, known] : kExtensions) {
    if (extension == known) return true;
  }
  return false;
}

std::size_t sweep_carried_folder(const std::string& folder, const std::set<std::string>& keep,
                                 const std::function<std::set<std::string>()>& pinned_names) {
  // Held through the sweep, so that the checks and removals act on the directory that was listed
  // even if its path changes meanwhile.
  UniqueFd dir_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir_fd) {
    if (errno == ENOENT) return 0;
    throw CommandError{last_system_error_text()};
  }
  // closedir closes the descriptor it was given, so it gets a duplicate and dir_fd stays usable
  // below.
  DIR* dir = ::fdopendir(::dup(dir_fd.get()));
  if (!dir) throw CommandError{last_system_error_text()};
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    if (is_carried_name(entry->d_name)) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  // A copy is named in its session before its file exists: every file listed above is named by
  // now, unless its session has ended.
  const std::set<std::string> pinned = pinned_names();
  // Entries of `keep` are compared as text: they must spell the folder exactly as it is spelled
  // here.
  const std::string prefix = folder.ends_with("/") ? folder : folder + "/";
  std::size_t removed = 0;
  for (const auto& name : names) {
    if (pinned.contains(name) || keep.contains(prefix + name)) continue;
    struct stat st {};
    if (::fstatat(dir_fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(dir_fd.get(), name.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

void discard_extracted(ReadingFile& session, const Services& services) {
  // Held in a variable of its own because the loop removes names from the session. With none, the
  // folder is never asked for, which could throw.
  const auto names = session.extracted_names();
  if (names.empty()) return;
  const std::string folder = carried_originals_folder(services);
  for (const auto& name : names) {
    ::unlink((folder + "/" + name).c_str());
    session.forget_extracted(name);
  }
}

Reply extract_original(const Call& call, Services& services) {
  const std::uint64_t len = arg_u64(call, "len");
  const std::string type = arg_optional_string(call, "type").value_or("image/jpeg");
  auto session = named_read_session(call, services);
  // Bounds first: nothing is created for a length the file cannot hold or no photo has.
  if (len > kMaxReadFileBytes) throw CommandError{std::string(kFileTooLargeText)};
  // Checked against the current position, which a successful copy leaves on the byte after this
  // original.
  if (len > bytes_left(session->fd.get())) throw CommandError{"failed to fill whole buffer"};

  const std::string folder = carried_originals_folder(services);
  ensure_private_folder(folder);
  const std::string name = generated_stem() + "." + std::string(extension_for_type(type));
  const std::string path = folder + "/" + name;
  // Named in the session before the file exists, so a clean-up running meanwhile spares it.
  session->add_extracted(name);
  // O_EXCL makes a name already in use an error instead of overwriting that copy.
  UniqueFd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out) {
    const std::string text = last_system_error_text();
    session->forget_extracted(name);
    throw CommandError{text};
  }
  std::optional<std::string> error = copy_exact(session->fd.get(), out.get(), len);
  // Closed by hand because a write error may surface only here. release() gives up ownership
  // first, so the descriptor is not closed twice.
  if (!error && ::close(out.release()) != 0) error = last_system_error_text();
  if (error) {
    out.reset();
    ::unlink(path.c_str());
    session->forget_extracted(name);
    throw CommandError{*error};
  }
  return Json{{"path", path}};
}

Reply skip_chunk(const Call& call, Services& services) {
  const std::uint64_t len = arg_u64(call, "len");
  auto session = named_read_session(call, services);
  // lseek would move past the end without an error, so the bound has to be tested first.
  if (len > bytes_left(session->fd.get())) throw CommandError{"failed to fill whole buffer"};
  if (len > 0 && ::lseek(session->fd.get(), static_cast<off_t>(len), SEEK_CUR) < 0) throw CommandError{last_system_error_text()};
  return Json(nullptr);
}

Reply sweep_carried_originals(const Call& call, Services& services) {
  const auto listed = arg_string_list(call, "keep");
  const std::set<std::string> keep(listed.begin(), listed.end());
  const std::string folder = carried_originals_folder(services);
  return Json(sweep_carried_folder(folder, keep, [&services] {
    std::set<std::string> pinned;
    // Covers sessions still in the table; once one has ended, its copies survive a sweep only
    // through `keep`.
    for (const auto& session : services.read_files.all()) pinned.merge(session->extracted_names());
    return pinned;
  }));
}

void register_carried_original_commands(CommandTable& table) {
  table.add("extract_original", Mode::Task, extract_original);
  table.add("skip_chunk", Mode::Inline, skip_chunk);
  table.add("sweep_carried_originals", Mode::Task, sweep_carried_originals);
}

}  // namespace albora

/*
 * Answers a list of paths with sizes found by reading small parts of each file. upright_pixels
 * tries the bytes at the file's start and then, for some TIFF files, one further read at the
 * directory's offset. pixels_json turns its result into an object or null.
 */
#include "intake/original_pixels_command.hpp"

#include <string>
#include <vector>

#include "intake/decoders/image_dimensions.hpp"
#include "intake/file_head.hpp"
#include "shell/args.hpp"

namespace albora {

namespace {

using namespace albora::intake;

// One call reads at most this many photos; the interface asks in chunks.
constexpr std::size_t kMaxPathsPerCall = 256;

// A head that cannot be read and a header without a size both give nullopt, so such a path costs
// one null and not the whole call.
std::optional<PixelDimensions> upright_pixels(const std::string& path) {
  const auto head = read_file_head(path);
  if (!head) return std::nullopt;
  if (const auto size = read_upright_dimensions(head->bytes)) return size;
  // A TIFF whose directory follows its pixels: that directory alone is read.
  if (const auto directory = tiff_directory_beyond(head->bytes)) {
    return read_tiff_directory_upright(head->bytes, read_file_at(path, *directory, kTiffDirectoryBytes));
  }
  return std::nullopt;
}

Json pixels_json(const std::string& path) {
  const auto size = upright_pixels(path);
  return size ? Json{{"width", size->width}, {"height", size->height}} : Json(nullptr);
}

Reply original_pixels(const Call& call, Services&) {
  const std::vector<std::string> paths = arg_string_list(call, "paths");
  // Checked before any file is opened: 256 paths pass, 257 fail the call as a whole.
  if (paths.size() > kMaxPathsPerCall) {
    throw CommandError{"original_pixels takes at most " + std::to_string(kMaxPathsPerCall) + " paths per call"};
  }
  Json answer = Json::array();
  for (const std::string& path : paths) answer.push_back(pixels_json(path));
  return answer;
}

}  // namespace

void register_original_pixels_command(CommandTable& table) { table.add("original_pixels", Mode::Task, original_pixels); }

}  // namespace albora

#include "intake/photo_facts_command.hpp"

#include <string>
#include <vector>

#include "intake/cache/cache_directory.hpp"
#include "intake/photo_facts.hpp"
#include "shell/args.hpp"

namespace albora {

namespace {

using namespace albora::intake;

// The thumbnail size of an import, so that the cached bundle it made is the one read.
constexpr std::uint32_t kImportThumbMax = 400;
// One call reads at most this many photos; the interface asks in chunks.
constexpr std::size_t kMaxPathsPerCall = 256;

Json fact_json(const PhotoFacts& facts) {
  Json out = Json::object();
  out["captured"] = facts.captured_ms ? Json(*facts.captured_ms) : Json(nullptr);
  out["modified"] = facts.modified_ms ? Json(*facts.modified_ms) : Json(nullptr);
  out["focus"] = facts.focus ? Json{{"x", facts.focus->x}, {"y", facts.focus->y}} : Json(nullptr);
  return out;
}

Reply photo_facts(const Call& call, Services&) {
  const std::vector<std::string> paths = arg_string_list(call, "paths");
  if (paths.size() > kMaxPathsPerCall) {
    throw CommandError{"photo_facts takes at most " + std::to_string(kMaxPathsPerCall) + " paths per call"};
  }
  // Without a cache folder the times are still read; only focal points need the renditions.
  Result<std::string> directory = rendition_cache_directory();
  const std::string cache = directory.ok() ? directory.value() : std::string();
  Json answer = Json::array();
  for (const std::string& path : paths) answer.push_back(fact_json(read_photo_facts(path, kImportThumbMax, cache)));
  return answer;
}

}  // namespace

void register_photo_facts_command(CommandTable& table) { table.add("photo_facts", Mode::Task, photo_facts); }

}  // namespace albora

#include "intake/rendition_commands.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "intake/cache_directory.hpp"
#include "intake/rendition_cache.hpp"
#include "intake/size_header.hpp"
#include "shell/args.hpp"

namespace albora {

namespace {

using namespace albora::intake;

std::uint32_t arg_u32(const Call& call, std::string_view key) {
  const std::uint64_t value = arg_u64(call, key);
  if (value > 0xFFFFFFFFu) {
    throw CommandError{invalid_args_text(key, call.name, "invalid value: integer `" + std::to_string(value) +
                                                             "`, expected u32")};
  }
  return static_cast<std::uint32_t>(value);
}

// Header names arrive lower case from the bridge; any other spelling is matched too.
const std::string* size_header(const Call& call, std::string_view name) {
  if (const std::string* value = header(call, name)) return value;
  for (const auto& [key, value] : call.headers) {
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) { return std::tolower(a) == b; })) {
      return &value;
    }
  }
  return nullptr;
}

Reply reply_from(Result<Bundle> result) {
  if (!result.ok()) return Reply::error(result.error());
  return Reply::bytes(std::move(result.value()));
}

Reply import_renditions(const Call& call, Services&) {
  const std::string path = arg_string(call, "path");
  const std::uint32_t thumb_max = arg_u32(call, "thumbMax");
  const std::uint32_t display_max = arg_u32(call, "displayMax");
  Result<std::string> directory = rendition_cache_directory();
  if (!directory.ok()) return Reply::error(directory.error());
  return reply_from(renditions_for_path(path, thumb_max, display_max, directory.value()));
}

Reply import_renditions_from_bytes(const Call& call, Services&) {
  const std::uint32_t thumb_max = size_header_or(size_header(call, "x-thumb-max"), kDefaultThumbMax);
  const std::uint32_t display_max = size_header_or(size_header(call, "x-display-max"), kDefaultDisplayMax);
  const Bytes& body = require_body(call);
  // The call outlives the job, so the body is read in place rather than copied.
  return reply_from(build_rendition_bundle(body, thumb_max, display_max));
}

}  // namespace

void register_rendition_commands(CommandTable& table) {
  table.add("import_renditions", Mode::Task, import_renditions);
  table.add("import_renditions_from_bytes", Mode::Task, import_renditions_from_bytes);
}

}  // namespace albora

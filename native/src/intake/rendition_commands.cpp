/*
 * Serves photo renditions to the interface, either from a path on disk or from bytes sent in the
 * call. An import may first announce its paths with prepare_renditions, which queues them on a
 * shared read-ahead; import_renditions then asks for each one through the same cache directory.
 * Bytes sent directly go straight to the bundle builder, without the read-ahead or the cache
 * directory. Both importing commands end in reply_from, which turns a Result into a reply.
 */
#include "intake/rendition_commands.hpp"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <thread>

#include "intake/cache/cache_directory.hpp"
#include "intake/cache/rendition_cache.hpp"
#include "intake/memory_reuse.hpp"
#include "intake/rendition_read_ahead.hpp"
#include "intake/size_header.hpp"
#include "shell/args.hpp"

namespace albora {

namespace {

using namespace albora::intake;

std::uint32_t arg_u32(const Call& call, std::string_view key) {
  const std::uint64_t value = arg_u64(call, key);
  // 4294967295 still passes. Without this check the cast would turn 4294967296 into 0, which as
  // displayMax means no display rendition.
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
    // Lengths are compared first because this form of std::equal reads as many characters of
    // `name` as `key` has. Only the key's letters are lowered, so `name` must be given in lower
    // case.
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) { return std::tolower(a) == b; })) {
      return &value;
    }
  }
  return nullptr;
}

// Failed builds count as memory churn too, since the note comes before the result is looked at.
Reply reply_from(Result<Bundle> result) {
  note_memory_churn();
  if (!result.ok()) return Reply::error(result.error());
  return Reply::bytes(std::move(result.value()));
}

ReadAheadItem path_request(const Call& call) {
  ReadAheadItem item;
  item.path = arg_string(call, "path");
  item.thumb_max = arg_u32(call, "thumbMax");
  item.display_max = arg_u32(call, "displayMax");
  return item;
}

Reply import_renditions(RenditionReadAhead& read_ahead, const Call& call) {
  const ReadAheadItem request = path_request(call);
  Result<std::string> directory = rendition_cache_directory();
  if (!directory.ok()) return Reply::error(directory.error());
  // The read-ahead hears of the request before the work on it starts here.
  read_ahead.before_demand(request);
  return reply_from(renditions_for_path(request.path, request.thumb_max, request.display_max, directory.value()));
}

// Announces the photos an import is about to ask for, in its order; answers at once.
Reply prepare_renditions(RenditionReadAhead& read_ahead, const Call& call) {
  const std::vector<std::string> paths = arg_string_list(call, "paths");
  const std::uint32_t thumb_max = arg_u32(call, "thumbMax");
  const std::uint32_t display_max = arg_u32(call, "displayMax");
  std::vector<ReadAheadItem> items;
  items.reserve(paths.size());
  for (const std::string& path : paths) items.push_back({path, thumb_max, display_max});
  read_ahead.prepare(items);
  return Reply();
}

std::shared_ptr<RenditionReadAhead> make_read_ahead() {
  // As many threads as the machine has, and a lead of four of the interface's import batches.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  // Eight threads give a lead of 32 photos; two give 16, as a batch counts as at least four. When
  // the thread count is unknown (0), one thread runs with a lead of 16.
  const std::size_t lead = 4 * std::max(4u, threads);
  return std::make_shared<RenditionReadAhead>(threads, lead, [](const ReadAheadItem& item) {
    Result<std::string> directory = rendition_cache_directory();
    // The result is dropped, failures included: import_renditions makes the same call for the path
    // and reports what went wrong.
    if (directory.ok()) (void)renditions_for_path(item.path, item.thumb_max, item.display_max, directory.value());
    note_memory_churn();
  });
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
  // Both path commands must share this one instance, or announcements would not reach the
  // read-ahead that import_renditions consults. The handlers' shared pointers keep it alive after
  // this function returns.
  auto read_ahead = make_read_ahead();
  table.add("import_renditions", Mode::Task,
            [read_ahead](const Call& call, Services&) { return import_renditions(*read_ahead, call); });
  table.add("prepare_renditions", Mode::Inline,
            [read_ahead](const Call& call, Services&) { return prepare_renditions(*read_ahead, call); });
  table.add("import_renditions_from_bytes", Mode::Task, import_renditions_from_bytes);
}

}  // namespace albora

#include "output/export_rendition_command.hpp"

#include <algorithm>

#include "intake/export_rendition.hpp"
#include "shell/args.hpp"

namespace albora {

Reply export_rendition_command(const Call& call, Services&) {
  const std::string path = arg_string(call, "path");
  // Beyond JPEG's own limit on a side nothing larger could be drawn anyway.
  const auto long_side = static_cast<std::uint32_t>(std::min<std::uint64_t>(arg_u64(call, "longSide"), 65535));
  auto file = intake::export_rendition_for_path(path, long_side);
  if (!file.ok()) return Reply::error(file.error());
  return Reply::bytes(std::move(file.value()));
}

void register_export_rendition_command(CommandTable& table) {
  table.add("export_rendition", Mode::Task, export_rendition_command);
}

}  // namespace albora

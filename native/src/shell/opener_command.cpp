#include "shell/opener_command.hpp"

#include "shell/args.hpp"
#include "shell/origin_rules.hpp"
#include "shell/services.hpp"

namespace albora {

Reply open_url(const Call& call, Services& services) {
  const std::string url = arg_string(call, "url");
  if (!is_external_url(url)) throw CommandError{refused_url_text(url)};
  if (auto error = services.platform.open_url(url)) throw CommandError{*error};
  return Json(nullptr);
}

void register_opener_commands(CommandTable& table) {
  // A task: launching the browser may take a moment and must not hold up the window.
  table.add(std::string(kOpenUrlCommand), Mode::Task, open_url);
}

}  // namespace albora

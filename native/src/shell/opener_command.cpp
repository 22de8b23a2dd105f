#include "shell/opener_command.hpp"

#include "shell/args.hpp"
#include "shell/origin_rules.hpp"
#include "shell/services.hpp"

namespace albora {

Reply open_url(const Call& call, Services& services) {
  const std::string url = arg_string(call, "url");
  if (!is_external_url(url)) throw CommandError{refused_url_text(url)};
  // Checked as the call arrives on the event thread, close to the click that sent it.
  if (!services.user_input.take_recent()) throw CommandError{std::string(kNoUserGestureText)};
  // Launching the browser may take a moment: not on the event thread.
  Platform& platform = services.platform;
  return Reply::later([&platform, url] {
    if (auto error = platform.open_url(url)) throw CommandError{*error};
    return Reply(Json(nullptr));
  });
}

void register_opener_commands(CommandTable& table) {
  table.add(std::string(kOpenUrlCommand), Mode::Inline, open_url);
}

}  // namespace albora

#include "output/compositor/text/cover_text_commands.hpp"

#include <string_view>

namespace albora::output {

void register_cover_text_commands(CommandTable& table, std::function<std::shared_ptr<PrintFonts>()> fonts) {
  // Decoding and checking a font file takes a moment: off the event thread.
  table.add("register_print_font", Mode::Task, [fonts](const Call& call, Services&) -> Reply {
    if (!call.body) return Reply::error("register_print_font takes the font's data address as its body");
    const std::string_view data_url(reinterpret_cast<const char*>(call.body->data()), call.body->size());
    return Json{{"family", fonts()->register_upload(data_url)}};
  });
}

}  // namespace albora::output

// The cover text commands:
//   register_print_font -> { family } the family an uploaded font prints under (its content
//                          alias, the one the page draws it with). The raw body is the font's
//                          whole "data:…;base64,…" address as the album stores it; anything
//                          but a whole scalable font is refused with an error text.
#pragma once

#include <functional>
#include <memory>

#include "output/compositor/text/print_fonts.hpp"
#include "shell/dispatcher.hpp"

namespace albora::output {

// `fonts` gives the print fonts on first use (made then, not at start-up).
void register_cover_text_commands(CommandTable& table, std::function<std::shared_ptr<PrintFonts>()> fonts);

}  // namespace albora::output

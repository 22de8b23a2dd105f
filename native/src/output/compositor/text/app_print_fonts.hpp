// The application's print fonts: the installed fonts and the faces compiled into the
// executable with the interface, made on first use and shared by the painter and the commands.
#pragma once

#include <memory>

#include "output/compositor/text/print_fonts.hpp"

namespace albora::output {

// One per process, with the embedded interface's faces; throws CommandError when it cannot be made.
std::shared_ptr<PrintFonts> app_print_fonts();

}  // namespace albora::output

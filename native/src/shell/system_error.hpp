// The operating system's own text for a failure, with its number, as the interface shows it:
// "No such file or directory (os error 2)".
#pragma once

#include <string>

namespace albora {

std::string system_error_text(int error_number);
// The text for the current errno.
std::string last_system_error_text();

}  // namespace albora

// The operating system's text for an error number, in the form the interface shows:
// "No such file or directory (os error 2)".
#pragma once

#include <string>

namespace albora::intake {

std::string os_error_text(int error_number);

}  // namespace albora::intake

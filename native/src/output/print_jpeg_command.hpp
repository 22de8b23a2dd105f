// encode_print_jpeg: raw RGBA pixels in, a 4:4:4 JPEG with its print density out (task).
//   body: width × height × 4 bytes; headers "x-width", "x-height", "x-quality" (1 to 100),
//   "x-dpi" (1 to 65535), all decimal.
#pragma once

#include "shell/dispatcher.hpp"

namespace albora {

// The print JPEG of a call carrying pixels and those headers; throws CommandError.
Bytes encode_print_jpeg_call(const Call& call);

Reply encode_print_jpeg_command(const Call& call, Services& services);

void register_print_jpeg_command(CommandTable& table);

}  // namespace albora

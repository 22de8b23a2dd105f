// libjpeg's error handling for our decoder and encoder. libjpeg reports fatal errors through
// error_exit, which must not return: we longjmp back to the frame that called setjmp, so only
// plain C data may live between the two.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace albora::intake {

struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

inline void jpeg_error_exit(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings (corrupt data the decoder fills in) are tolerated, and never printed.
inline void jpeg_quiet_message(j_common_ptr) {}

}  // namespace albora::intake

// libFuzzer entry for the proof service's replies: any bytes as the body of a list, an album
// and a sign reply. The checks must answer with a record or a ReplyError, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "output/proof/proof_replies.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace albora;
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const int status = size > 0 && data[0] < 0x20 ? 500 : 200;
  try {
    const Json record = accepted_record(status, body);
    try {
      checked_album_list(record, status);
    } catch (const ReplyError&) {
    }
    try {
      if (record.contains("album")) checked_album(record["album"], status);
    } catch (const ReplyError&) {
    }
    try {
      checked_signed_spread(record, status, "http://127.0.0.1:8123/api/v1");
    } catch (const ReplyError&) {
    }
    if (record.contains("uuid") && record["uuid"].is_string()) path_segment(record["uuid"].get<std::string>());
  } catch (const ReplyError&) {
  }
  return 0;
}

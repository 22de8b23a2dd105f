// A record as the other process could write it: the framing, then its parameters read as a
// call and as a reply. Descriptors are not fuzzed (the kernel hands over real ones only).
#include <cstddef>
#include <cstdint>

#include "shell/webext/channel_wire.hpp"
#include "shell/webext/record_socket.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace albora;
  if (size > kMaxRecordBytes) return 0;
  for (const char* type : {kCallParametersType, kReplyParametersType}) {
    auto decoded = decode_record(data, size, {});
    auto* record = std::get_if<Record>(&decoded);
    if (!record) return 0;
    GVariant* parameters = record_parameters(*record, type);
    if (type == kCallParametersType) {
      (void)decode_call(parameters, {});
    } else {
      (void)decode_reply(parameters, {});
    }
    g_variant_unref(parameters);
  }
  return 0;
}

// Any bytes as a photo through the whole decode entry point: the IDCT-scaled JPEG path with its
// DC-only reader, every general decoder, then the resampler and encoders. The first byte picks
// the request: tiny sizes (so that small inputs reach the eighth scale) or the interface's own
// 400 / 400 + 1400, thumbnail-only or with a display rendition; its top bit also runs the
// general decoder on its own, so JPEGs reach libjpeg's full-size decode too.
#include <cstddef>
#include <cstdint>
#include <span>

#include "intake/image_decoder.hpp"
#include "intake/image_limits.hpp"
#include "intake/rendition_bundle.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  albora::intake::set_max_image_pixels(1u << 22);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::span<const std::uint8_t> photo(data + 1, size - 1);
  std::uint32_t thumb_max = 1 + ((choice >> 2) & 0x1F), display_max = 0;
  switch (choice & 3) {
    case 0: break;
    case 1: display_max = 96; break;
    case 2: thumb_max = 400; break;
    case 3: thumb_max = 400; display_max = 1400; break;
  }
  const auto result = albora::intake::build_rendition_bundle(photo, thumb_max, display_max);
  if (result.ok() && !albora::intake::read_bundle_header(result.value())) __builtin_trap();
  if (!result.ok() && result.error().empty()) __builtin_trap();  // every failure has a text
  if (choice & 0x80) {
    try {
      albora::intake::decode_image(photo);
    } catch (const albora::intake::DecodeError&) {
    }
  }
  return 0;
}

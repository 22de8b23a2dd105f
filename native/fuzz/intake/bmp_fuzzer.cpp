// Any bytes behind a "BM" signature through our BMP decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "intake/image_decoder.hpp"
#include "intake/image_limits.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Small images keep every input quick; the limit itself is what we want exercised.
  albora::intake::set_max_image_pixels(1u << 22);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file = {'B', 'M'};
  file.insert(file.end(), data, data + size);
  try {
    albora::intake::decode_bmp(file);
  } catch (const albora::intake::DecodeError&) {
  }
  return 0;
}

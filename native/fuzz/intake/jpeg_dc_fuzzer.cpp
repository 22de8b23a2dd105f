// Any bytes through the eighth-scale reader of progressive JPEGs alone: markers, Huffman
// tables, DC scans and their refinements, restart intervals.
#include <cstddef>
#include <cstdint>
#include <span>

#include "intake/image_limits.hpp"
#include "intake/jpeg_dc_decoder.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  albora::intake::set_max_image_pixels(1u << 22);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto image = albora::intake::decode_progressive_jpeg_dc(std::span<const std::uint8_t>(data, size));
  if (image && (image->width() == 0 || image->height() == 0 || image->channels() != 3)) __builtin_trap();
  return 0;
}

// Any bytes as a photo file (and as a bare TIFF block) through the EXIF orientation reader.
#include <cstddef>
#include <cstdint>
#include <span>

#include "intake/exif_orientation.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  albora::intake::read_orientation(bytes);
  albora::intake::orientation_from_tiff(bytes);
  return 0;
}

// Any bytes as a photo through the whole engine: EXIF, every decoder, resampler, encoders.
// The first byte picks the sizes so that the thumbnail-only and display paths both run, and
// small enough that even tiny inputs reach the eighth-scale JPEG paths.
#include <cstddef>
#include <cstdint>
#include <span>

#include "intake/image_limits.hpp"
#include "intake/rendition_bundle.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  albora::intake::set_max_image_pixels(1u << 22);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint32_t thumb_max = 1 + (data[0] & 0x3F);
  const std::uint32_t display_max = (data[0] & 0x80) ? 96 : 0;
  const auto result =
      albora::intake::build_rendition_bundle(std::span<const std::uint8_t>(data + 1, size - 1), thumb_max, display_max);
  if (result.ok() && result.value().size() < albora::intake::kBundleHeaderSize) __builtin_trap();
  if (!result.ok() && result.error().empty()) __builtin_trap();  // every failure has a text
  return 0;
}

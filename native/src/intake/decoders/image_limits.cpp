/*
 * Holds one pixel limit for the whole process and tests claimed sizes against it, reserving decode
 * memory only for a size that passed.
 */
#include "intake/decoders/image_limits.hpp"

#include <atomic>
#include <string>

#include "intake/decoders/decode_memory_budget.hpp"
#include "intake/image.hpp"

namespace albora::intake {

namespace {
// Relaxed access is enough: no other data is published along with this number.
std::atomic<std::uint64_t> g_max_pixels{std::uint64_t{1} << 28};
}

std::uint64_t max_image_pixels() { return g_max_pixels.load(std::memory_order_relaxed); }

void set_max_image_pixels(std::uint64_t pixels) { g_max_pixels.store(pixels, std::memory_order_relaxed); }

void check_image_size(std::uint64_t width, std::uint64_t height) {
  // A zero side needs its own test, since its product of 0 would pass the limit below.
  if (width == 0 || height == 0) {
    throw DecodeError("The image has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")");
  }
  // Both factors are below 2^32 for every format we read, so the product cannot overflow.
  if (width > 0xFFFFFFFFu || height > 0xFFFFFFFFu || width * height > max_image_pixels()) {
    throw DecodeError("The image is too large: " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels exceeds the limit of " + std::to_string(max_image_pixels()) + " pixels");
  }
  // At the default limit this asks for at most 2^28 x 8 bytes, 2 GiB.
  reserve_decode_memory(width * height * kDecodeBytesPerPixel);
}

}  // namespace albora::intake

/*
 * Encodes RGBA pixels as a print JPEG, turning memory and encoder failures into CommandError.
 */
#include "output/print_jpeg.hpp"

#include <new>

#include "intake/encoders/image_encoder.hpp"

namespace albora {

Bytes encode_print_jpeg(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, int quality,
                        std::uint16_t dpi) {
  // Rows are packed without padding; widening width before multiplying avoids a 32-bit wrap where
  // size_t is larger.
  const intake::PixelRows pixels{rgba, width, height, static_cast<std::size_t>(width) * 4, intake::PixelLayout::Rgba};
  Bytes out;
  try {
    intake::encode_jpeg(pixels, intake::print_jpeg_options(quality, dpi), out);
  } catch (const std::bad_alloc&) {
    throw CommandError{"Out of memory while encoding the JPEG"};
  } catch (const intake::DecodeError& e) {
    throw CommandError{e.what()};
  }
  return out;
}

}  // namespace albora

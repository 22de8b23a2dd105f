/*
 * Turns or mirrors an image for its EXIF orientation in one walk over the source. The orientation
 * becomes a start offset and two signed byte steps through the output, so a single copy loop
 * serves all seven cases.
 */
#include <cstddef>
#include <cstring>

#include "intake/resample/geometry.hpp"

namespace albora::intake {

namespace {

// Where source pixel (x, y) lands in the output, as base + x * step_x + y * step_y bytes.
struct Mapping {
  std::ptrdiff_t base, step_x, step_y;
};

// Here w and h are the source's sides, while stride is the output's. Orientation 6 on a 3 x 2 RGB
// source starts at byte 3, the output's top right pixel; each source x then moves one row down,
// and each source y one pixel left.
Mapping mapping_for(std::uint32_t o, std::ptrdiff_t w, std::ptrdiff_t h, std::ptrdiff_t c, std::ptrdiff_t stride) {
  switch (o) {
    case 2: return {(w - 1) * c, -c, stride};                        // mirror horizontally
    case 3: return {(h - 1) * stride + (w - 1) * c, -c, -stride};    // rotate 180
    case 4: return {(h - 1) * stride, c, -stride};                   // mirror vertically
    case 5: return {0, stride, c};                                   // 90 clockwise + mirror: transpose
    case 6: return {(h - 1) * c, stride, -c};                        // rotate 90 clockwise
    case 7: return {(w - 1) * stride + (h - 1) * c, -stride, -c};    // 270 clockwise + mirror: transverse
    default: return {(w - 1) * stride, -stride, c};                  // 8: rotate 270 clockwise
  }
}

template <int C>
void remap(const Image& in, Image& out, const Mapping& m) {
  std::uint8_t* base = out.data() + m.base;
  for (std::uint32_t y = 0; y < in.height(); ++y) {
    const std::uint8_t* src = in.row(y);
    std::uint8_t* dst = base + static_cast<std::ptrdiff_t>(y) * m.step_y;
    for (std::uint32_t x = 0; x < in.width(); ++x, src += C, dst += m.step_x) std::memcpy(dst, src, C);
  }
}

}  // namespace

Image apply_orientation(Image image, std::uint32_t orientation) {
  if (orientation < 2 || orientation > 8) return image;
  // Orientations 5 to 8 exchange the axes, so the output takes the source's height as its width.
  const bool swaps = orientation >= 5;
  Image out(swaps ? image.height() : image.width(), swaps ? image.width() : image.height(), image.channels());
  const Mapping m = mapping_for(orientation, image.width(), image.height(), image.channels(),
                                static_cast<std::ptrdiff_t>(out.stride()));
  if (image.channels() == 4) {
    remap<4>(image, out, m);
  } else {
    remap<3>(image, out, m);
  }
  return out;
}

}  // namespace albora::intake

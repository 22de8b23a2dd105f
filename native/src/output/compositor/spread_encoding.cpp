#include "output/compositor/spread_encoding.hpp"

namespace albora::output {

std::vector<std::uint8_t> encode_spread(SpreadCanvas& canvas, const SpreadEncoding& encoding) {
  std::vector<std::uint8_t> out;
  if (encoding.format == SpreadFormat::Png) {
    intake::encode_png(canvas.pixels(), intake::PngOptions{}, out);
  } else {
    // In bands on every core: the encode is the one step of a spread left on a single thread.
    intake::encode_jpeg_in_parts(canvas.pixels(), intake::print_jpeg_options(encoding.quality, encoding.dpi), 0, out);
  }
  return out;
}

}  // namespace albora::output

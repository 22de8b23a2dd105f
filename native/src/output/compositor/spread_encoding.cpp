#include "output/compositor/spread_encoding.hpp"

namespace albora::output {

std::vector<std::uint8_t> encode_spread(SpreadCanvas& canvas, const SpreadEncoding& encoding) {
  std::vector<std::uint8_t> out;
  if (encoding.format == SpreadFormat::Png) {
    intake::encode_png(canvas.pixels(), intake::PngOptions{}, out);
  } else {
    intake::encode_jpeg(canvas.pixels(), intake::print_jpeg_options(encoding.quality, encoding.dpi), out);
  }
  return out;
}

}  // namespace albora::output

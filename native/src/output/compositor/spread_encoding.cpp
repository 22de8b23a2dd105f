#include "output/compositor/spread_encoding.hpp"

#include "intake/colour/standard_profiles.hpp"
#include "output/compositor/icc_embedding.hpp"

namespace albora::output {

std::vector<std::uint8_t> encode_spread(SpreadCanvas& canvas, const SpreadEncoding& encoding) {
  std::vector<std::uint8_t> out;
  if (encoding.lab) canvas.convert(*encoding.lab);
  const auto profile = encoding.profile.empty() ? intake::srgb_profile_bytes() : encoding.profile;
  if (encoding.format == SpreadFormat::Png) {
    intake::encode_png(canvas.pixels(), intake::PngOptions{}, out);
    if (encoding.embed_profile) embed_icc_in_png(out, profile);
  } else {
    // In bands on every core: the encode is the one step of a spread left on a single thread.
    intake::encode_jpeg_in_parts(canvas.pixels(), intake::print_jpeg_options(encoding.quality, encoding.dpi), 0, out);
    if (encoding.embed_profile) embed_icc_in_jpeg(out, profile);
  }
  return out;
}

}  // namespace albora::output

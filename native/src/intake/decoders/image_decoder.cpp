/*
 * Chooses a decoder from the photo's leading bytes and hands it the whole input; a DecodeError
 * thrown there passes through to the caller unchanged.
 */
#include "intake/decoders/image_decoder.hpp"

#include "intake/decoders/heif_decoder.hpp"
#include "intake/decoders/jpeg_decoder.hpp"
#include "intake/decoders/raw_decoder.hpp"

namespace albora::intake {

Image decode_image(std::span<const std::uint8_t> data) {
  switch (detect_image_format(data)) {
    case ImageFormat::Jpeg: return decode_jpeg(data);
    case ImageFormat::Png: return decode_png(data);
    case ImageFormat::Gif: return decode_gif(data);
    case ImageFormat::WebP: return decode_webp(data);
    case ImageFormat::Tiff: return decode_tiff(data);
    case ImageFormat::Bmp: return decode_bmp(data);
    case ImageFormat::Heif:
    // long_side keeps its default of 0, so the primary image is decoded rather than a stored
    // thumbnail.
    case ImageFormat::Avif: return decode_heif(data);
    case ImageFormat::Raw: return decode_raw(data).image;
    case ImageFormat::Unknown: break;
  }
  throw DecodeError("The image format could not be determined");
}

}  // namespace albora::intake

// WebP decoding with libwebp: still images directly, animations through the demuxer's
// animation decoder (first frame, composed on its canvas).
#include <cstring>
#include <memory>
#include <string>

#include <webp/decode.h>
#include <webp/demux.h>

#include "intake/decoders/image_decoder.hpp"
#include "intake/decoders/image_limits.hpp"

namespace albora::intake {

namespace {

std::string status_text(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "WebP: out of memory";
    case VP8_STATUS_INVALID_PARAM: return "WebP: invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "WebP: bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "WebP: unsupported feature";
    case VP8_STATUS_SUSPENDED: return "WebP: decoding suspended";
    case VP8_STATUS_USER_ABORT: return "WebP: decoding aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "WebP: not enough data";
    default: return "WebP: decoding failed";
  }
}

struct AnimDecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// Sizes the canvas with a demuxer, then has the animation decoder compose the first frame and
// copies it out. The decoder yields RGBA either way; alpha only chooses between a four- and a
// three-channel result.
Image first_animation_frame(std::span<const std::uint8_t> data, bool alpha) {
  WebPAnimDecoderOptions options;
  // Fails when the library's ABI does not match the headers this was built with.
  if (!WebPAnimDecoderOptionsInit(&options)) throw DecodeError("WebP: decoder version mismatch");
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  // Only points at the caller's bytes, which the decoder reads until it is deleted.
  const WebPData webp_data{data.data(), data.size()};
  // The demuxer validates the container; the canvas is checked before the decoder allocates it.
  WebPDemuxer* demux = WebPDemux(&webp_data);
  if (!demux) throw DecodeError("WebP: the animation container is malformed");
  const std::uint32_t canvas_w = WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH);
  const std::uint32_t canvas_h = WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT);
  // Freed before the size check, so an exception there cannot leak the raw pointer.
  WebPDemuxDelete(demux);
  check_image_size(canvas_w, canvas_h);

  std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&webp_data, &options));
  if (!decoder) throw DecodeError("WebP: the animation could not be decoded");
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) throw DecodeError("WebP: the animation could not be decoded");
  // The raster below is sized from these figures, so they are checked as well.
  check_image_size(info.canvas_width, info.canvas_height);
  // Will point at the decoder's own canvas: it must not be freed here and is gone once decoder is
  // destroyed, hence the copy into image.
  std::uint8_t* rgba = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &rgba, &timestamp) || !rgba) {
    throw DecodeError("WebP: the first frame could not be decoded");
  }
  Image image(info.canvas_width, info.canvas_height, alpha ? 4 : 3);
  const std::size_t pixels = std::size_t{info.canvas_width} * info.canvas_height;
  if (alpha) {
    std::memcpy(image.data(), rgba, pixels * 4);
  } else {
    std::uint8_t* out = image.data();
    for (std::size_t i = 0; i < pixels; ++i) {
      out[i * 3 + 0] = rgba[i * 4 + 0];
      out[i * 3 + 1] = rgba[i * 4 + 1];
      out[i * 3 + 2] = rgba[i * 4 + 2];
    }
  }
  return image;
}

}  // namespace

// Reads the header first, since it decides the path: animations need the animation decoder,
// because libwebp's plain decode calls handle only still images, while a still is decoded straight
// into the result raster.
Image decode_webp(std::span<const std::uint8_t> data) {
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &features);
  if (status != VP8_STATUS_OK) throw DecodeError(status_text(status));
  const bool alpha = features.has_alpha != 0;
  if (features.has_animation) return first_animation_frame(data, alpha);

  // The library reports signed sizes; a negative one cast directly would turn into a huge unsigned
  // number, so it becomes 0 first.
  check_image_size(static_cast<std::uint64_t>(std::max(features.width, 0)),
                   static_cast<std::uint64_t>(std::max(features.height, 0)));
  Image image(static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height), alpha ? 4 : 3);
  const int stride = static_cast<int>(image.stride());
  const std::size_t size = image.size_bytes();
  // Both calls write rows stride bytes apart and return null on failure, including when size is
  // too small for the picture.
  const std::uint8_t* ok = alpha ? WebPDecodeRGBAInto(data.data(), data.size(), image.data(), size, stride)
                                 : WebPDecodeRGBInto(data.data(), data.size(), image.data(), size, stride);
  if (!ok) throw DecodeError("WebP: the image could not be decoded");
  return image;
}

}  // namespace albora::intake

#include "intake/rendition_bundle.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "intake/colour/embedded_profile.hpp"
#include "intake/colour/srgb_conversion.hpp"
#include "intake/decoders/decode_memory_budget.hpp"
#include "intake/decoders/exif_orientation.hpp"
#include "intake/resample/geometry.hpp"
#include "intake/decoders/image_decoder.hpp"
#include "intake/encoders/image_encoder.hpp"
#include "intake/decoders/heif_decoder.hpp"
#include "intake/decoders/jpeg_decoder.hpp"
#include "intake/decoders/raw_decoder.hpp"

namespace albora::intake {

namespace {

void put_u32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put_u64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t get_u32(const std::uint8_t* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint64_t get_u64(const std::uint8_t* p) { return get_u32(p) | (std::uint64_t{get_u32(p + 4)} << 32); }

bool starts_jpeg(std::span<const std::uint8_t> source) {
  return source.size() >= 2 && source[0] == 0xFF && source[1] == 0xD8;
}

Image decode(std::span<const std::uint8_t> source, std::uint32_t thumb_max, std::uint32_t display_max,
             RenditionTrace& trace) {
  if (starts_jpeg(source)) {
    const std::uint32_t requested = std::clamp<std::uint32_t>(std::max(thumb_max, display_max), 1, 65535);
    FastJpegResult fast = decode_jpeg_scaled(source, requested);
    if (fast.image) {
      trace.fast_path = true;
      trace.idct_scale = fast.scale;
      trace.dc_only = fast.dc_only;
      return std::move(*fast.image);
    }
    // The fast path's reason stays here: the general decoder has the last word.
  }
  // Phone and camera formats: a stored thumbnail or the camera's preview when it is big enough.
  const ImageFormat format = detect_image_format(source);
  const std::uint32_t requested = std::max(thumb_max, display_max);
  if (format == ImageFormat::Heif || format == ImageFormat::Avif) return decode_heif(source, requested);
  if (format == ImageFormat::Raw) {
    RawDecode raw = decode_raw_preview(source, requested);
    trace.from_embedded_preview = raw.from_preview;
    return std::move(raw.image);
  }
  return decode_image(source);
}

void encode(const Image& image, int jpeg_quality, std::vector<std::uint8_t>& out) {
  if (image.has_alpha()) {
    encode_png(image, out);
  } else {
    encode_jpeg(image, jpeg_quality, out);
  }
}

Bundle pack(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& thumbnail,
            const std::vector<std::uint8_t>& display, std::uint64_t source_length, bool png) {
  if (thumbnail.size() > 0xFFFFFFFFu || display.size() > 0xFFFFFFFFu) {
    throw DecodeError("A rendition is larger than 4 GiB");
  }
  Bundle bundle(kBundleHeaderSize + thumbnail.size() + display.size());
  std::uint8_t* p = bundle.data();
  put_u32(p + 0, width);
  put_u32(p + 4, height);
  put_u32(p + 8, static_cast<std::uint32_t>(thumbnail.size()));
  put_u32(p + 12, static_cast<std::uint32_t>(display.size()));
  put_u64(p + 16, source_length);
  p[24] = png ? 1 : 0;
  std::copy(thumbnail.begin(), thumbnail.end(), p + kBundleHeaderSize);
  std::copy(display.begin(), display.end(), p + kBundleHeaderSize + thumbnail.size());
  return bundle;
}

Bundle build(std::span<const std::uint8_t> source, std::uint32_t thumb_max, std::uint32_t display_max,
             RenditionTrace& trace) {
  trace.orientation = read_orientation(source);
  const SourceColour colour = read_source_colour(source);
  trace.source_colour = colour.kind;
  Image decoded = decode(source, thumb_max, display_max, trace);
  trace.decoded_width = decoded.width();
  trace.decoded_height = decoded.height();
  trace.decoded_channels = decoded.channels();
  const bool png = decoded.has_alpha();

  std::vector<std::uint8_t> thumbnail_file, display_file;
  if (display_max == 0) {
    Image thumbnail = apply_orientation(fit_within(std::move(decoded), thumb_max), trace.orientation);
    // Converted after reducing: the fewest pixels pay for it.
    trace.colour = convert_to_srgb(thumbnail, colour);
    encode(thumbnail, kThumbnailJpegQuality, thumbnail_file);
    return pack(thumbnail.width(), thumbnail.height(), thumbnail_file, display_file, source.size(), png);
  }
  // The thumbnail comes from the display rendition, already upright, not from the full decode.
  Image display = apply_orientation(fit_within(std::move(decoded), display_max), trace.orientation);
  trace.colour = convert_to_srgb(display, colour);
  const std::uint32_t width = display.width(), height = display.height();
  encode(display, kDisplayJpegQuality, display_file);
  const Image thumbnail = fit_within(std::move(display), thumb_max);
  encode(thumbnail, kThumbnailJpegQuality, thumbnail_file);
  return pack(width, height, thumbnail_file, display_file, source.size(), png);
}

}  // namespace

std::optional<BundleHeader> read_bundle_header(std::span<const std::uint8_t> bundle) {
  if (bundle.size() < kBundleHeaderSize) return std::nullopt;
  BundleHeader h;
  h.width = get_u32(&bundle[0]);
  h.height = get_u32(&bundle[4]);
  h.thumbnail_length = get_u32(&bundle[8]);
  h.display_length = get_u32(&bundle[12]);
  h.source_length = get_u64(&bundle[16]);
  h.png = bundle[24] == 1;
  if (bundle.size() != kBundleHeaderSize + std::uint64_t{h.thumbnail_length} + h.display_length) return std::nullopt;
  return h;
}

Result<Bundle> build_rendition_bundle(std::span<const std::uint8_t> source, std::uint32_t thumb_max,
                                      std::uint32_t display_max, RenditionTrace* trace) {
  RenditionTrace local;
  // Every decode draws on the process's memory budget; a path request has opened the scope
  // already, before reading the file.
  DecodeMemoryScope memory;
  try {
    hold_source_memory(source.size());
    return build(source, thumb_max, display_max, trace ? *trace : local);
  } catch (const DecodeError& e) {
    return Failure{e.what()};
  } catch (const std::bad_alloc&) {
    return Failure{"Out of memory while making the renditions"};
  } catch (const std::exception& e) {
    return Failure{e.what()};
  }
}

}  // namespace albora::intake

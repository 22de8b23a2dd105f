#include "intake/export_rendition.hpp"

#include <algorithm>
#include <new>

#include "intake/cache/rendition_cache.hpp"
#include "intake/colour/embedded_profile.hpp"
#include "intake/colour/srgb_conversion.hpp"
#include "intake/decoders/decode_memory_budget.hpp"
#include "intake/decoders/exif_orientation.hpp"
#include "intake/decoders/image_decoder.hpp"
#include "intake/decoders/jpeg_decoder.hpp"
#include "intake/decoders/raw_decoder.hpp"
#include "intake/encoders/image_encoder.hpp"
#include "intake/resample/geometry.hpp"

namespace albora::intake {

namespace {

Image decode_for(std::span<const std::uint8_t> source, std::uint32_t long_side, RenditionTrace& trace,
                 const RowsNeeded& rows) {
  if (long_side > 0 && source.size() >= 2 && source[0] == 0xFF && source[1] == 0xD8) {
    // The DC-only shortcut gives blocky pixels at 1/8; print wants every scan, and the nearest
    // eighth that covers the size asked for.
    FastJpegResult fast =
        decode_jpeg_scaled(source, std::min<std::uint32_t>(long_side, 65535), false, JpegScaleSteps::Eighths, rows);
    if (fast.image) {
      trace.fast_path = true;
      trace.idct_scale = fast.scale;
      return std::move(*fast.image);
    }
  }
  // Camera RAW files are developed at the size needed, or fall back to their own preview.
  if (detect_image_format(source) == ImageFormat::Raw) {
    RawDecode raw = decode_raw(source, long_side);
    trace.from_embedded_preview = raw.from_preview;
    return std::move(raw.image);
  }
  return decode_image(source);
}

std::vector<std::uint8_t> build(std::span<const std::uint8_t> source, std::uint32_t long_side, RenditionTrace& trace) {
  const Image upright = export_image(source, long_side, &trace);
  std::vector<std::uint8_t> file;
  if (upright.has_alpha()) {
    encode_png(upright, file);
  } else {
    encode_jpeg(upright, kExportRenditionJpegQuality, file);
  }
  return file;
}

template <typename Work>
Result<std::vector<std::uint8_t>> guarded(Work work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return Failure{"Out of memory while preparing the photo"};
  } catch (const std::exception& e) {
    return Failure{e.what()};
  }
}

}  // namespace

Image export_decode_unconverted(std::span<const std::uint8_t> source, std::uint32_t long_side, RenditionTrace& trace,
                                SourceColour& colour, const RowsNeeded& rows) {
  trace.orientation = read_orientation(source);
  colour = read_source_colour(source);
  trace.source_colour = colour.kind;
  Image decoded = decode_for(source, long_side, trace, rows);
  trace.decoded_width = decoded.width();
  trace.decoded_height = decoded.height();
  trace.decoded_channels = decoded.channels();
  return decoded;
}

Image export_decode(std::span<const std::uint8_t> source, std::uint32_t long_side, RenditionTrace& trace) {
  SourceColour colour;
  Image decoded = export_decode_unconverted(source, long_side, trace, colour);
  // Print works in sRGB, like the renditions the spreads were designed with; a photo that is
  // already sRGB costs nothing here.
  trace.colour = convert_to_srgb(decoded, colour);
  return decoded;
}

Image export_image(std::span<const std::uint8_t> source, std::uint32_t long_side, RenditionTrace* trace) {
  RenditionTrace local;
  RenditionTrace& t = trace ? *trace : local;
  Image decoded = export_decode(source, long_side, t);
  if (long_side > 0) decoded = fit_within(std::move(decoded), long_side);
  return apply_orientation(std::move(decoded), t.orientation);
}

Result<std::vector<std::uint8_t>> export_rendition(std::span<const std::uint8_t> source, std::uint32_t long_side,
                                                   RenditionTrace* trace) {
  RenditionTrace local;
  DecodeMemoryScope memory;
  return guarded([&]() -> Result<std::vector<std::uint8_t>> {
    hold_source_memory(source.size());
    return build(source, long_side, trace ? *trace : local);
  });
}

Result<std::vector<std::uint8_t>> export_rendition_for_path(const std::string& path, std::uint32_t long_side,
                                                            RenditionTrace* trace) {
  // One scope from the read to the encode: the source counts against the decode budget while
  // it is held.
  DecodeMemoryScope memory;
  Result<std::vector<std::uint8_t>> source = read_whole_file(path);
  if (!source.ok()) return Failure{source.error()};
  return export_rendition(source.value(), long_side, trace);
}

}  // namespace albora::intake

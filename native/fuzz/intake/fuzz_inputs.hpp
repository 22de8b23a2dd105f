// What each fuzz target does with one input, shared with the ordinary test that replays the
// inputs the fuzzers found (native/tests/intake/regressions/<target>/), so that a replay runs
// exactly what crashed. A broken promise traps.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "intake/colour/embedded_profile.hpp"
#include "intake/colour/lab_profile.hpp"
#include "intake/colour/srgb_conversion.hpp"
#include "intake/decoders/exif_capture_time.hpp"
#include "intake/decoders/exif_orientation.hpp"
#include "intake/decoders/heif_decoder.hpp"
#include "intake/decoders/image_dimensions.hpp"
#include "intake/decoders/image_decoder.hpp"
#include "intake/decoders/image_limits.hpp"
#include "intake/decoders/jpeg_dc_decoder.hpp"
#include "intake/decoders/raw_decoder.hpp"
#include "intake/export_rendition.hpp"
#include "intake/rendition_bundle.hpp"

namespace albora::intake::fuzz {

// Small images keep every input quick; the limit itself is what we want exercised.
inline void limit_image_size() { set_max_image_pixels(1u << 22); }

// The whole engine; the first byte picks the sizes: tiny ones (so that even tiny inputs reach
// the eighth-scale JPEG paths), with a display rendition when its top bit is set.
inline void bundle_input(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::uint32_t thumb_max = 1 + (data[0] & 0x3F);
  const std::uint32_t display_max = (data[0] & 0x80) ? 96 : 0;
  const auto result = build_rendition_bundle(std::span<const std::uint8_t>(data + 1, size - 1), thumb_max, display_max);
  if (result.ok() && result.value().size() < kBundleHeaderSize) __builtin_trap();
  if (!result.ok() && result.error().empty()) __builtin_trap();  // every failure has a text
}

// A photo prepared for export; the first byte picks the long side (0: the photo's own size).
// With the first byte's top bit set, the print compositor's decode of a band of rows instead:
// the band (a quarter of the image, placed by the second byte) is asked for once the scaled size
// is known, as the compositor asks for what a frame shows.
inline void export_input(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::uint32_t long_side = data[0] & 0x7F;
  if (data[0] & 0x80) {
    if (size < 2) return;
    const std::uint8_t place = data[1];
    const RowsNeeded band = [place](std::uint32_t, std::uint32_t height) {
      const std::uint32_t first = static_cast<std::uint32_t>(std::uint64_t{height} * place / 256);
      return RowBand{first, std::min(height, first + height / 4 + 1)};
    };
    RenditionTrace trace;
    SourceColour colour;
    try {
      const Image image = export_decode_unconverted(std::span<const std::uint8_t>(data + 2, size - 2), long_side, trace, colour, band);
      if (image.width() == 0 || image.height() == 0) __builtin_trap();
    } catch (const DecodeError& error) {
      if (std::string(error.what()).empty()) __builtin_trap();  // every failure has a text
    } catch (const std::bad_alloc&) {
    }
    return;
  }
  const auto result = export_rendition(std::span<const std::uint8_t>(data + 1, size - 1), long_side);
  if (result.ok() && result.value().size() < 8) __builtin_trap();  // a whole image file
  if (!result.ok() && result.error().empty()) __builtin_trap();  // every failure has a text
}

// The whole decode entry point: the header size reader, the IDCT-scaled JPEG path with its DC-only reader, every
// general decoder, the resampler and encoders. The first byte picks the request: tiny sizes, or
// the interface's own 400 and 400 + 1400, thumbnail-only or with a display rendition; its top
// bit also runs the general decoder alone, so JPEGs reach libjpeg's full-size decode too.
inline void decode_input(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::uint8_t choice = data[0];
  const std::span<const std::uint8_t> photo(data + 1, size - 1);
  std::uint32_t thumb_max = 1 + ((choice >> 2) & 0x1F), display_max = 0;
  switch (choice & 3) {
    case 0: break;
    case 1: display_max = 96; break;
    case 2: thumb_max = 400; break;
    case 3: thumb_max = 400; display_max = 1400; break;
  }
  // The file checks' signature test reads no further than its own bytes, whatever they hold.
  (void)has_photo_signature(photo.first(std::min(photo.size(), kPhotoSignatureBytes)));
  // The header reader sizes originals for the print resolution without decoding them.
  if (const auto size = read_upright_dimensions(photo); size && (size->width == 0 || size->height == 0)) __builtin_trap();
  (void)tiff_directory_beyond(photo);
  if (const auto size = read_tiff_directory_upright(photo, photo.subspan(std::min<std::size_t>(photo.size(), 8)));
      size && (size->width == 0 || size->height == 0)) {
    __builtin_trap();
  }
  const auto result = build_rendition_bundle(photo, thumb_max, display_max);
  if (result.ok() && !read_bundle_header(result.value())) __builtin_trap();
  if (!result.ok() && result.error().empty()) __builtin_trap();
  if (choice & 0x80) {
    try {
      decode_image(photo);
    } catch (const DecodeError&) {
    }
  }
}

// The eighth-scale reader of progressive JPEGs alone.
inline void jpeg_dc_input(const std::uint8_t* data, std::size_t size) {
  const auto image = decode_progressive_jpeg_dc(std::span<const std::uint8_t>(data, size));
  if (image && (image->width() == 0 || image->height() == 0 || image->channels() != 3)) __builtin_trap();
}

// Any bytes behind a "BM" signature through the BMP decoder.
inline void bmp_input(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file = {'B', 'M'};
  file.insert(file.end(), data, data + size);
  try {
    decode_bmp(file);
  } catch (const DecodeError&) {
  }
}

// Any bytes as a photo file, and as a bare TIFF block, through the EXIF orientation reader.
inline void exif_input(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  read_orientation(bytes);
  orientation_from_tiff(bytes);
  read_capture_time(bytes);
  capture_time_from_tiff(bytes);
}

// Colour statements and profiles: the bytes as a photo file (its embedded profile read and
// used on a few pixels, with and without alpha), then as a profile of their own, both to convert
// from and as a lab's output profile to convert into. lcms2 parses and builds every transform.
inline void colour_input(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  Image rgb(5, 2, 3), rgba(3, 2, 4);
  for (std::size_t i = 0; i < rgb.size_bytes(); ++i) rgb.data()[i] = static_cast<std::uint8_t>(i * 51);
  for (std::size_t i = 0; i < rgba.size_bytes(); ++i) rgba.data()[i] = static_cast<std::uint8_t>(i * 23);
  const SourceColour colour = read_source_colour(bytes);
  if (colour.kind == EmbeddedColour::Profile && (colour.profile.empty() || colour.profile.size() > kMaxProfileBytes)) {
    __builtin_trap();
  }
  convert_to_srgb(rgb, colour);
  convert_to_srgb(rgba, colour);
  convert_to_srgb(rgb, bytes);
  convert_to_srgb(rgba, bytes);
  (void)profile_is_srgb(bytes);
  const auto lab = read_lab_profile(bytes);
  if (!lab.ok()) {
    if (lab.error().empty()) __builtin_trap();  // every refusal has a text
    return;
  }
  const auto transform = LabTransform::create(lab.value());
  if (!transform.ok()) return;
  transform.value().apply(rgb);
  transform.value().apply(rgba);
}

// Any bytes through the HEIF and AVIF decoder (libheif, its HEVC and AV1 decoders, our box
// reader and EXIF handling). The first byte picks the long side a stored thumbnail must reach
// (0: the primary image alone); the colour profile is read too.
inline void heif_input(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::span<const std::uint8_t> photo(data + 1, size - 1);
  try {
    const Image image = decode_heif(photo, data[0]);
    if (image.width() == 0 || image.height() == 0) __builtin_trap();
  } catch (const DecodeError&) {
  }
  (void)heif_icc_profile(photo);
}

// Any bytes through LibRaw: the embedded preview (the renditions' path) when the first byte is
// even, both from the bytes and read from a file on demand, else a development (the exports'
// path); the rest of that byte is the long side asked for.
inline void raw_input(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::span<const std::uint8_t> photo(data + 1, size - 1);
  const std::uint32_t long_side = data[0] >> 1;
  try {
    const RawDecode decoded = (data[0] & 1) ? decode_raw(photo, long_side) : decode_raw_preview(photo, long_side);
    if (decoded.image.width() == 0 || decoded.image.height() == 0) __builtin_trap();
  } catch (const DecodeError&) {
  }
  if (data[0] & 1) return;
  const int fd = ::memfd_create("raw", MFD_CLOEXEC);
  if (fd < 0) return;
  if (::write(fd, photo.data(), photo.size()) == static_cast<ssize_t>(photo.size())) {
    const std::optional<Image> preview = decode_raw_preview_from_file(fd, photo.size(), long_side);
    if (preview && (preview->width() == 0 || preview->height() == 0)) __builtin_trap();
  }
  ::close(fd);
}

}  // namespace albora::intake::fuzz

// The one JPEG encoder and the one PNG encoder of the program: renditions, export renditions
// and print spreads all go through them. Both throw DecodeError with the encoder's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "intake/image.hpp"

namespace albora::intake {

// How the bytes of one pixel lie in memory. Bgrx is Cairo's 32-bit layout on little-endian
// machines (B, G, R, then an unused or alpha byte), so a composed surface is encoded in place.
enum class PixelLayout { Rgb, Rgba, Bgrx };

// Rows of pixels the encoder reads without copying: `stride` bytes from one row to the next.
struct PixelRows {
  const std::uint8_t* data = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t stride = 0;
  PixelLayout layout = PixelLayout::Rgb;
};

PixelRows rows_of(const Image& image);

// Everything a JPEG's header says besides the pixels. A colour profile (APP2) belongs here.
struct JpegOptions {
  int quality = 90;  // 1 to 100
  // Full chroma resolution (4:4:4); halved chroma (4:2:0) otherwise.
  bool full_chroma = true;
  // Dots per inch in the JFIF header; 0 writes the aspect-only default.
  std::uint16_t density_dpi = 0;
};

// Print files keep full chroma at the top qualities, where halved chroma would be the largest
// loss left; below them the smaller file is what was asked for.
inline constexpr int kFullChromaFromQuality = 90;
JpegOptions print_jpeg_options(int quality, std::uint16_t dpi);

// Baseline JPEG; the alpha or padding byte of Rgba and Bgrx input is ignored.
void encode_jpeg(const PixelRows& pixels, const JpegOptions& options, std::vector<std::uint8_t>& out);
// The same pixels as encode_jpeg, the image encoded as `parts` bands of rows on as many threads
// and joined through restart markers (two bytes an MCU row more): a large print spread encodes
// in a fraction of the time. `parts` 0: one a core.
void encode_jpeg_in_parts(const PixelRows& pixels, const JpegOptions& options, std::uint32_t parts,
                          std::vector<std::uint8_t>& out);
// An RGB image, 4:4:4, the standard quantisation tables scaled for `quality`; JFIF marker only.
void encode_jpeg(const Image& rgb, int quality, std::vector<std::uint8_t>& out);

// Everything a PNG says besides the pixels. A colour profile (iCCP) belongs here.
struct PngOptions {
  // Fastest deflate level by default: exports are large and the gain of higher levels small.
  int compression_level = 1;
};

// RGBA input makes an RGBA PNG; Rgb and Bgrx input an RGB PNG (no alpha channel).
void encode_png(const PixelRows& pixels, const PngOptions& options, std::vector<std::uint8_t>& out);
// 8-bit RGBA PNG, fastest deflate level, adaptive per-row filters, no ancillary chunks.
void encode_png(const Image& rgba, std::vector<std::uint8_t>& out);

}  // namespace albora::intake

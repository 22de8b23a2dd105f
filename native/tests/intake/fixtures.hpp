// Small photo files made in memory for the rendition tests: every format the engine reads,
// with the variants that matter (greyscale, CMYK, 16-bit, palettes, alpha, EXIF orientation).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "intake/image.hpp"

namespace albora::intake::test {

using FileBytes = std::vector<std::uint8_t>;

// Deterministic pseudo-random pixels.
Image random_image(std::uint32_t width, std::uint32_t height, int channels, std::uint32_t seed);
// Four flat quadrants: top-left red, top-right green, bottom-left blue, bottom-right white.
Image quadrant_image(std::uint32_t width, std::uint32_t height);
// Smooth ramps in every channel, like a sky.
Image gradient_image(std::uint32_t width, std::uint32_t height);
// One colour everywhere.
Image flat_image(std::uint32_t width, std::uint32_t height, int channels, std::uint8_t value);

// TIFF/EXIF numbers appended in the file's byte order.
void put_u16(FileBytes& out, std::uint32_t value, bool big_endian);
void put_u32(FileBytes& out, std::uint32_t value, bool big_endian);

// A little-endian (or big-endian) TIFF structure whose IFD0 holds only the orientation tag,
// stored with the given TIFF type (1 BYTE, 3 SHORT, 4 LONG, 5 RATIONAL ...) and count.
FileBytes exif_block(std::uint32_t orientation, bool big_endian = false, std::uint16_t type = 3,
                     std::uint32_t count = 1);

struct JpegOptions {
  int components = 3;  // 1 greyscale, 3 colour, 4 CMYK (Adobe, inverted)
  bool progressive = false;
  bool chroma_subsampled = true;  // libjpeg's default 4:2:0, else 4:4:4
  int restart_rows = 0;           // a restart marker every this many MCU rows
  int quality = 92;
  FileBytes exif = {};  // APP1 payload after "Exif\0\0", when not empty
};
FileBytes make_jpeg(const Image& rgb, const JpegOptions& options = {});

struct PngOptions {
  int bit_depth = 8;           // 8 or 16
  bool grey = false;
  bool palette_with_transparency = false;
  bool interlaced = false;
  FileBytes exif = {};         // eXIf chunk, when not empty
};
FileBytes make_png(const Image& image, const PngOptions& options = {});

FileBytes make_tiff(const Image& image, std::uint16_t orientation = 1);
// A GIF of `frames` frames (each a brightness shift of the first), 3-3-2 palette.
FileBytes make_gif(const Image& rgb, int frames = 1, int transparent_index = -1);
// Lossless WebP; with EXIF it is wrapped in an extended (VP8X) container.
FileBytes make_webp(const Image& image, const FileBytes& exif = {});
FileBytes make_animated_webp(const Image& first, const Image& second);
// Uncompressed 24-bit bottom-up BMP.
FileBytes make_bmp24(const Image& rgb, bool top_down = false);

// The bytes of an image file inside a bundle.
struct BundleParts {
  std::uint32_t width = 0, height = 0;
  FileBytes thumbnail, display;
  std::uint64_t source_length = 0;
  std::uint8_t format = 0;
};
BundleParts split_bundle(const std::vector<std::uint8_t>& bundle);

// The pixel at (x, y), as RGB(A) values.
std::vector<int> pixel(const Image& image, std::uint32_t x, std::uint32_t y);

FileBytes read_file(const std::string& path);
void write_file(const std::string& path, const FileBytes& bytes);

// A fresh folder, removed with its content when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> names(const std::string& sub = "") const;

 private:
  std::string path_;
};

}  // namespace albora::intake::test

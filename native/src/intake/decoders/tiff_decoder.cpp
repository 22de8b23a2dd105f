// TIFF decoding with libtiff's RGBA interface: the first directory, in the order the file
// stores it (its orientation tag is applied later, with every other format's EXIF orientation).
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <tiffio.h>

#include "intake/decoders/image_decoder.hpp"
#include "intake/decoders/image_limits.hpp"

namespace albora::intake {

namespace {

// State shared by the libtiff callbacks: data is borrowed from the caller, offset is the read
// position that read_proc and seek_proc move, and message keeps the first error. It must outlive
// the TIFF handle, which holds a pointer to it.
struct TiffSource {
  std::span<const std::uint8_t> data;
  toff_t offset = 0;
  char message[512] = {};
};

tmsize_t read_proc(thandle_t handle, void* out, tmsize_t size) {
  auto* source = static_cast<TiffSource*>(handle);
  // An offset at or past the end reads as 0 bytes, which also keeps the subtraction below from
  // wrapping. With 10 bytes of data and offset 8, a request for 5 copies 2.
  if (size < 0 || source->offset >= source->data.size()) return 0;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), source->data.size() - source->offset);
  std::memcpy(out, source->data.data() + source->offset, n);
  source->offset += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t write_proc(thandle_t, void*, tmsize_t) { return 0; }
toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
  auto* source = static_cast<TiffSource*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = source->offset;
  if (whence == SEEK_END) base = source->data.size();
  // Unsigned arithmetic wraps, so a negative step passed as toff_t still lands right: from 100, a
  // step of -4 gives 96. The result is not clamped; read_proc copes with a position beyond the
  // end.
  source->offset = base + offset;
  return source->offset;
}
int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t handle) { return static_cast<TiffSource*>(handle)->data.size(); }
int map_proc(thandle_t, void**, toff_t*) { return 0; }
void unmap_proc(thandle_t, void*, toff_t) {}

int on_error(TIFF*, void* user_data, const char*, const char* format, va_list args) {
  auto* source = static_cast<TiffSource*>(user_data);
  // Later errors leave the first message in place; a long text is cut to fit the buffer and stays
  // terminated.
  if (source->message[0] == '\0') std::vsnprintf(source->message, sizeof source->message, format, args);
  return 1;  // handled: nothing goes to stderr
}
int on_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};

std::string tiff_text(const TiffSource& source, const char* fallback) {
  return std::string("TIFF: ") + (source.message[0] ? source.message : fallback);
}

// libtiff hands back premultiplied colour whatever the file stores; our rasters hold straight alpha.
void unpremultiply(std::uint8_t* rgba, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i, rgba += 4) {
    const unsigned a = rgba[3];
    if (a == 255) continue;
    // Divides by alpha with rounding: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128.
    // Colour above alpha would exceed 255 and is capped; alpha 0 becomes black, since there is
    // nothing to divide by.
    for (int c = 0; c < 3; ++c) rgba[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (rgba[c] * 255u + a / 2) / a));
  }
}

}  // namespace

Image decode_tiff(std::span<const std::uint8_t> data) {
  TiffSource source{data};
  std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
  if (!options) throw DecodeError("TIFF: out of memory");
  // These handlers belong to this one handle rather than to the process, so decodes on different
  // threads keep their messages apart.
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), on_error, &source);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), on_warning, &source);
  // Strips, tiles and tables of a hostile file must not allocate without bound either.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(max_image_pixels() * 4 + (1 << 20)));

  std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("photo", "rm", &source, read_proc, write_proc, seek_proc,
                                                          close_proc, size_proc, map_proc, unmap_proc, options.get()));
  if (!tif) throw DecodeError(tiff_text(source, "the file could not be opened"));

  // TIFFGetField leaves its output alone when a tag is absent, so both start at 0.
  std::uint32_t width = 0, height = 0;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
  check_image_size(width, height);

  char reason[1024] = {};
  if (!TIFFRGBAImageOK(tif.get(), reason)) throw DecodeError(std::string("TIFF: ") + reason);
  TIFFRGBAImage reader;
  if (!TIFFRGBAImageBegin(&reader, tif.get(), 1, reason)) throw DecodeError(std::string("TIFF: ") + reason);
  const bool alpha = reader.alpha != 0;
  // Asking for the file's own orientation keeps the rows as stored: no flips.
  reader.req_orientation = reader.orientation;

  Image rgba(width, height, 4);
  const int ok = TIFFRGBAImageGet(&reader, reinterpret_cast<std::uint32_t*>(rgba.data()), width, height);
  // Runs before ok is tested, so a failed read also releases what TIFFRGBAImageBegin set up.
  TIFFRGBAImageEnd(&reader);
  if (!ok) throw DecodeError(tiff_text(source, "the image data could not be read"));

  const std::size_t pixels = std::size_t{width} * height;
  if (alpha) {
    unpremultiply(rgba.data(), pixels);
    return rgba;
  }
  // libtiff writes four bytes per pixel even for a file without alpha; the fourth is dropped here.
  Image rgb(width, height, 3);
  const std::uint8_t* in = rgba.data();
  std::uint8_t* out = rgb.data();
  for (std::size_t i = 0; i < pixels; ++i) {
    out[i * 3 + 0] = in[i * 4 + 0];
    out[i * 3 + 1] = in[i * 4 + 1];
    out[i * 3 + 2] = in[i * 4 + 2];
  }
  return rgb;
}

}  // namespace albora::intake

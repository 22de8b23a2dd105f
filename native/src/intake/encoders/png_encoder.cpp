/*
 * Writes 8-bit pixel rows as a PNG file in memory. encode_png checks the pixels, points the
 * writer's sink at the caller's vector and calls write, which takes libpng from header to end
 * chunk while write_to_memory appends the output. A libpng error goes to on_png_error, which
 * stores the text in the sink and jumps back into write; write then returns false and encode_png
 * throws DecodeError with that text.
 */
#include <csetjmp>
#include <cstdio>
#include <string>
#include <zlib.h>

#include <png.h>

#include "intake/encoders/image_encoder.hpp"

namespace albora::intake {

namespace {

struct PngSink {
  std::vector<std::uint8_t>* out = nullptr;
  char message[256] = {};
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  // Cut to 255 characters if longer; the jump below never returns to libpng, which requires that
  // of an error handler.
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}
void on_png_warning(png_structp, png_const_charp) {}

void write_to_memory(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  bool failed = false;
  // A C++ exception must not travel through libpng's C frames, so a failed insert becomes a libpng
  // error instead.
  try {
    sink->out->insert(sink->out->end(), data, data + length);
  } catch (...) {
    failed = true;
  }
  // Outside the handler: png_error leaves by longjmp.
  if (failed) png_error(png, "out of memory");
}
void flush(png_structp) {}

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngSink sink;

  PngWriter() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_png_error, on_png_warning);
    if (png) info = png_create_info_struct(png);
  }
  ~PngWriter() { png_destroy_write_struct(&png, info ? &info : nullptr); }
  // libpng holds the address of `sink`, so a writer has to stay where it was built.
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;
};

// One row as libpng takes it: Bgrx rows are reordered to RGB into `scratch`.
const std::uint8_t* png_row(const PixelRows& pixels, std::uint32_t y, std::vector<std::uint8_t>& scratch) {
  const std::uint8_t* row = pixels.data + pixels.stride * y;
  if (pixels.layout != PixelLayout::Bgrx) return row;
  for (std::uint32_t x = 0; x < pixels.width; ++x) {
    // Pixel x = 1 takes bytes 6, 5 and 4 of the row into scratch bytes 3, 4 and 5; byte 7 is
    // dropped.
    scratch[3 * x] = row[4 * x + 2];
    scratch[3 * x + 1] = row[4 * x + 1];
    scratch[3 * x + 2] = row[4 * x];
  }
  return scratch.data();
}

// `scratch` belongs to the caller because a longjmp back to here must not skip the destructor of a
// local vector.
bool write(PngWriter& w, const PixelRows& pixels, const PngOptions& options, std::vector<std::uint8_t>& scratch) {
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_set_write_fn(w.png, &w.sink, write_to_memory, flush);
  const int type = pixels.layout == PixelLayout::Rgba ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  png_set_IHDR(w.png, w.info, pixels.width, pixels.height, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(w.png, options.compression_level);
  // libpng picks, row by row, the filter with the smallest sum of absolute differences.
  png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_write_info(w.png, w.info);
  for (std::uint32_t y = 0; y < pixels.height; ++y) {
    png_write_row(w.png, const_cast<std::uint8_t*>(png_row(pixels, y, scratch)));
  }
  png_write_end(w.png, nullptr);
  return true;
}

}  // namespace

void encode_png(const PixelRows& pixels, const PngOptions& options, std::vector<std::uint8_t>& out) {
  if (!pixels.data || pixels.width == 0 || pixels.height == 0) throw DecodeError("PNG encoder: no pixels");
  std::vector<std::uint8_t> scratch(pixels.layout == PixelLayout::Bgrx ? std::size_t{pixels.width} * 3 : 0);
  PngWriter w;
  if (!w.png || !w.info) throw DecodeError("PNG encoder: could not create the encoder");
  // The sink only appends, so old content has to go first. When write fails, `out` may be left
  // with part of a file.
  out.clear();
  w.sink.out = &out;
  if (!write(w, pixels, options, scratch)) throw DecodeError(std::string("PNG encoder: ") + w.sink.message);
}

void encode_png(const Image& rgba, std::vector<std::uint8_t>& out) {
  if (rgba.channels() != 4) throw DecodeError("PNG encoder: expected an RGBA image");
  encode_png(rows_of(rgba), PngOptions{Z_BEST_SPEED}, out);
}

}  // namespace albora::intake

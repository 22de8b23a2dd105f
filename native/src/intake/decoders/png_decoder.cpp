// PNG decoding with libpng: every colour type and bit depth to 8-bit RGB or RGBA. 16-bit
// samples are scaled (not truncated) to 8 bits; transparency chunks become an alpha channel.
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

#include "intake/decoders/image_decoder.hpp"
#include "intake/decoders/image_limits.hpp"

namespace albora::intake {

namespace {

// Shared by the libpng callbacks, which get it back through the error and I/O pointers; the
// message is kept here so that it survives the longjmp.
struct PngSource {
  std::span<const std::uint8_t> data;
  std::size_t offset = 0;
  char message[256] = {};
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", message);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // offset never passes the size, so the subtraction cannot wrap. png_error does not return, so
  // the copy runs only when enough bytes remain.
  if (length > source->data.size() - source->offset) png_error(png, "PNG data is truncated");
  std::memcpy(out, source->data.data() + source->offset, length);
  source->offset += length;
}

// Owns the libpng structs. They hold the address of `source`, so a reader must not be copied.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngSource source;

  explicit PngReader(std::span<const std::uint8_t> data) {
    source.data = data;
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, on_png_error, on_png_warning);
    if (png) info = png_create_info_struct(png);
  }
  ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
};

struct Header {
  png_uint_32 width = 0, height = 0;
  int channels = 0;
  int passes = 1;
};

// Like configure and read_rows, it calls setjmp itself, because a longjmp into a function that has
// already returned is undefined. Objects with destructors stay in the caller, where the jump
// cannot skip them.
bool read_header(PngReader& r, Header& h) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &r.source, read_from_memory);
  // Ancillary chunks we do not use must not make us allocate much either.
  png_set_chunk_malloc_max(r.png, 8u << 20);
  png_read_info(r.png, r.info);
  int bit_depth = 0, colour_type = 0;
  png_get_IHDR(r.png, r.info, &h.width, &h.height, &bit_depth, &colour_type, nullptr, nullptr, nullptr);
  return true;
}

// Requests the conversions, then lets png_read_update_info apply them to the header data; only
// after that does the channel count describe the output rows. A palette image with tRNS goes from
// 1 channel to 4.
bool configure(PngReader& r, Header& h) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  const int colour_type = png_get_color_type(r.png, r.info);
  const int bit_depth = png_get_bit_depth(r.png, r.info);
  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
  // Scales the values as well as unpacking them: a 2-bit sample of 2 becomes 170.
  if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
  if (png_get_valid(r.png, r.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(r.png);
  if (bit_depth == 16) png_set_scale_16(r.png);
  if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r.png);
  h.passes = png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  h.channels = png_get_channels(r.png, r.info);
  return true;
}

bool read_rows(PngReader& r, const Header& h, Image& image) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  // An interlaced file takes seven passes over the same rows, each adding pixels to what the
  // earlier ones left, so the image must be kept between passes.
  for (int pass = 0; pass < h.passes; ++pass) {
    for (png_uint_32 y = 0; y < h.height; ++y) png_read_row(r.png, image.row(y), nullptr);
  }
  return true;
}

std::string png_text(const PngReader& r) { return std::string("PNG: ") + r.source.message; }

}  // namespace

Image decode_png(std::span<const std::uint8_t> data) {
  PngReader r(data);
  if (!r.png || !r.info) throw DecodeError("PNG: could not create the decoder");
  Header h;
  if (!read_header(r, h)) throw DecodeError(png_text(r));
  // Comes before the image is allocated, so an oversized header costs no pixel memory.
  check_image_size(h.width, h.height);
  if (!configure(r, h)) throw DecodeError(png_text(r));
  if (h.channels != 3 && h.channels != 4) throw DecodeError("PNG: unexpected channel count");
  Image image(h.width, h.height, h.channels);
  if (!read_rows(r, h, image)) throw DecodeError(png_text(r));
  return image;
}

}  // namespace albora::intake

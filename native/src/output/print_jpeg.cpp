#include "output/print_jpeg.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

namespace albora {
namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void on_error(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

void quiet(j_common_ptr) {}

struct Compressor {
  jpeg_compress_struct cinfo {};
  ErrorManager errors {};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;

  Compressor() {
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = on_error;
    errors.pub.output_message = quiet;
    jpeg_create_compress(&cinfo);
  }
  ~Compressor() {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
};

// Kept apart from any object with a destructor: longjmp must not skip one.
bool compress(Compressor& c, const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, int quality,
              std::uint16_t dpi) {
  if (setjmp(c.errors.jump)) return false;
  jpeg_mem_dest(&c.cinfo, &c.buffer, &c.size);
  c.cinfo.image_width = width;
  c.cinfo.image_height = height;
  c.cinfo.input_components = 4;
  c.cinfo.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&c.cinfo);
  jpeg_set_quality(&c.cinfo, quality, TRUE);
  for (int i = 0; i < c.cinfo.num_components; ++i) {
    c.cinfo.comp_info[i].h_samp_factor = 1;
    c.cinfo.comp_info[i].v_samp_factor = 1;
  }
  c.cinfo.write_JFIF_header = TRUE;
  c.cinfo.density_unit = 1;  // dots per inch
  c.cinfo.X_density = dpi;
  c.cinfo.Y_density = dpi;
  jpeg_start_compress(&c.cinfo, TRUE);
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  while (c.cinfo.next_scanline < c.cinfo.image_height) {
    JSAMPROW row = const_cast<std::uint8_t*>(rgba + stride * c.cinfo.next_scanline);
    jpeg_write_scanlines(&c.cinfo, &row, 1);
  }
  jpeg_finish_compress(&c.cinfo);
  return true;
}

}  // namespace

Bytes encode_print_jpeg(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, int quality,
                        std::uint16_t dpi) {
  Compressor c;
  if (!compress(c, rgba, width, height, quality, dpi)) throw CommandError{std::string(c.errors.message)};
  return Bytes(c.buffer, c.buffer + c.size);
}

}  // namespace albora

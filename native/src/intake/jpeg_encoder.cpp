/*
 * Turns a three-channel image into a JPEG in memory through libjpeg. encode_jpeg checks the
 * channel count, owns the compressor state and copies the finished bytes out, while compress makes
 * the library calls in the order they depend on. A libjpeg error jumps back into compress, which
 * returns false, and encode_jpeg throws the stored message as a DecodeError.
 */
#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

#include "intake/jpeg_errors.hpp"

#include "intake/image_encoder.hpp"

namespace albora::intake {

namespace {


struct Compressor {
  jpeg_compress_struct cinfo;
  JpegErrorManager errors;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;

  Compressor() {
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jpeg_error_exit;
    errors.pub.output_message = jpeg_quiet_message;
    errors.message[0] = '\0';
    jpeg_create_compress(&cinfo);
  }
  ~Compressor() {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
};

bool compress(Compressor& c, const Image& rgb, int quality) {
  // Control comes back here when libjpeg reports an error, by a jump that runs no destructors.
  // Keep the locals below plain data; the Compressor belongs to the caller, so its destructor
  // still runs.
  if (setjmp(c.errors.jump)) return false;
  jpeg_mem_dest(&c.cinfo, &c.buffer, &c.size);
  c.cinfo.image_width = rgb.width();
  c.cinfo.image_height = rgb.height();
  c.cinfo.input_components = 3;
  c.cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c.cinfo);
  jpeg_set_quality(&c.cinfo, quality, TRUE);
  // Has to follow jpeg_set_defaults, which sets 2x2 luma sampling; factors of 1 keep colour at
  // full resolution.
  for (int i = 0; i < c.cinfo.num_components; ++i) {
    c.cinfo.comp_info[i].h_samp_factor = 1;
    c.cinfo.comp_info[i].v_samp_factor = 1;
  }
  jpeg_start_compress(&c.cinfo, TRUE);
  while (c.cinfo.next_scanline < c.cinfo.image_height) {
    JSAMPROW rows[16];
    const JDIMENSION first = c.cinfo.next_scanline;
    // A 40-row image goes in as 16, 16 and 8 rows.
    const JDIMENSION count = std::min<JDIMENSION>(16, c.cinfo.image_height - first);
    for (JDIMENSION i = 0; i < count; ++i) rows[i] = const_cast<std::uint8_t*>(rgb.row(first + i));
    jpeg_write_scanlines(&c.cinfo, rows, count);
  }
  jpeg_finish_compress(&c.cinfo);
  return true;
}

}  // namespace

void encode_jpeg(const Image& rgb, int quality, std::vector<std::uint8_t>& out) {
  if (rgb.channels() != 3) throw DecodeError("JPEG encoder: expected an RGB image");
  Compressor c;
  if (!compress(c, rgb, quality)) throw DecodeError(std::string("JPEG encoder: ") + c.errors.message);
  out.assign(c.buffer, c.buffer + c.size);
}

}  // namespace albora::intake

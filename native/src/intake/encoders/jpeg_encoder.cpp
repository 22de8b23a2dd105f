#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

#include "intake/decoders/jpeg_errors.hpp"
// jerror.h after jpeglib.h: it needs its types.
#include <jerror.h>

#include "intake/encoders/image_encoder.hpp"

namespace albora::intake {

namespace {

constexpr std::size_t kInitialCapacity = 64 << 10;

// The compressed file grows in a buffer that this encoder alone owns. libjpeg's own memory
// destination frees its buffer when it grows and tells the caller the new one only at the end,
// so after a failure midway (an allocation that fails, say) the caller holds a freed pointer.
struct GrowingDestination {
  jpeg_destination_mgr pub;
  std::uint8_t* data = nullptr;
  std::size_t capacity = 0;
  std::size_t size = 0;  // set when the file is complete
};

GrowingDestination& destination_of(j_compress_ptr cinfo) {
  return *reinterpret_cast<GrowingDestination*>(cinfo->dest);
}

void start_destination(j_compress_ptr cinfo) {
  GrowingDestination& d = destination_of(cinfo);
  if (!d.data) {
    d.data = static_cast<std::uint8_t*>(std::malloc(kInitialCapacity));
    if (!d.data) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    d.capacity = kInitialCapacity;
  }
  d.pub.next_output_byte = d.data;
  d.pub.free_in_buffer = d.capacity;
}

// Called with the buffer full: doubles it. On failure the old buffer stays ours and intact.
boolean grow_destination(j_compress_ptr cinfo) {
  GrowingDestination& d = destination_of(cinfo);
  const std::size_t used = d.capacity;
  auto* grown = static_cast<std::uint8_t*>(std::realloc(d.data, d.capacity * 2));
  if (!grown) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
  d.data = grown;
  d.capacity *= 2;
  d.pub.next_output_byte = d.data + used;
  d.pub.free_in_buffer = d.capacity - used;
  return TRUE;
}

void finish_destination(j_compress_ptr cinfo) {
  GrowingDestination& d = destination_of(cinfo);
  d.size = d.capacity - d.pub.free_in_buffer;
}

struct Compressor {
  jpeg_compress_struct cinfo;
  JpegErrorManager errors;
  GrowingDestination destination;

  Compressor() {
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jpeg_error_exit;
    errors.pub.output_message = jpeg_quiet_message;
    errors.message[0] = '\0';
    jpeg_create_compress(&cinfo);
    destination.pub.init_destination = start_destination;
    destination.pub.empty_output_buffer = grow_destination;
    destination.pub.term_destination = finish_destination;
    cinfo.dest = &destination.pub;
  }
  ~Compressor() {
    jpeg_destroy_compress(&cinfo);
    std::free(destination.data);
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
};

bool compress(Compressor& c, const Image& rgb, int quality) {
  if (setjmp(c.errors.jump)) return false;
  c.cinfo.image_width = rgb.width();
  c.cinfo.image_height = rgb.height();
  c.cinfo.input_components = 3;
  c.cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c.cinfo);
  jpeg_set_quality(&c.cinfo, quality, TRUE);
  for (int i = 0; i < c.cinfo.num_components; ++i) {
    c.cinfo.comp_info[i].h_samp_factor = 1;
    c.cinfo.comp_info[i].v_samp_factor = 1;
  }
  jpeg_start_compress(&c.cinfo, TRUE);
  while (c.cinfo.next_scanline < c.cinfo.image_height) {
    JSAMPROW rows[16];
    const JDIMENSION first = c.cinfo.next_scanline;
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
  out.assign(c.destination.data, c.destination.data + c.destination.size);
}

}  // namespace albora::intake

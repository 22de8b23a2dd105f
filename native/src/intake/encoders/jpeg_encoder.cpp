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

J_COLOR_SPACE colour_space_of(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::Rgba:
      return JCS_EXT_RGBA;
    case PixelLayout::Bgrx:
      return JCS_EXT_BGRX;
    case PixelLayout::Rgb:
      break;
  }
  return JCS_RGB;
}

int components_of(PixelLayout layout) { return layout == PixelLayout::Rgb ? 3 : 4; }

bool compress(Compressor& c, const PixelRows& pixels, const JpegOptions& options) {
  if (setjmp(c.errors.jump)) return false;
  c.cinfo.image_width = pixels.width;
  c.cinfo.image_height = pixels.height;
  c.cinfo.input_components = components_of(pixels.layout);
  c.cinfo.in_color_space = colour_space_of(pixels.layout);
  jpeg_set_defaults(&c.cinfo);
  jpeg_set_quality(&c.cinfo, std::clamp(options.quality, 1, 100), TRUE);
  if (options.full_chroma) {
    for (int i = 0; i < c.cinfo.num_components; ++i) {
      c.cinfo.comp_info[i].h_samp_factor = 1;
      c.cinfo.comp_info[i].v_samp_factor = 1;
    }
  }
  c.cinfo.write_JFIF_header = TRUE;
  if (options.density_dpi > 0) {
    c.cinfo.density_unit = 1;  // dots per inch
    c.cinfo.X_density = options.density_dpi;
    c.cinfo.Y_density = options.density_dpi;
  }
  jpeg_start_compress(&c.cinfo, TRUE);
  while (c.cinfo.next_scanline < c.cinfo.image_height) {
    JSAMPROW rows[16];
    const JDIMENSION first = c.cinfo.next_scanline;
    const JDIMENSION count = std::min<JDIMENSION>(16, c.cinfo.image_height - first);
    for (JDIMENSION i = 0; i < count; ++i) {
      rows[i] = const_cast<std::uint8_t*>(pixels.data + pixels.stride * (first + i));
    }
    jpeg_write_scanlines(&c.cinfo, rows, count);
  }
  jpeg_finish_compress(&c.cinfo);
  return true;
}

}  // namespace

PixelRows rows_of(const Image& image) {
  return PixelRows{image.data(), image.width(), image.height(), image.stride(),
                   image.channels() == 4 ? PixelLayout::Rgba : PixelLayout::Rgb};
}

JpegOptions print_jpeg_options(int quality, std::uint16_t dpi) {
  return JpegOptions{quality, quality >= kFullChromaFromQuality, dpi};
}

void encode_jpeg(const PixelRows& pixels, const JpegOptions& options, std::vector<std::uint8_t>& out) {
  if (!pixels.data || pixels.width == 0 || pixels.height == 0) throw DecodeError("JPEG encoder: no pixels");
  Compressor c;
  if (!compress(c, pixels, options)) throw DecodeError(std::string("JPEG encoder: ") + c.errors.message);
  out.assign(c.destination.data, c.destination.data + c.destination.size);
}

void encode_jpeg(const Image& rgb, int quality, std::vector<std::uint8_t>& out) {
  if (rgb.channels() != 3) throw DecodeError("JPEG encoder: expected an RGB image");
  encode_jpeg(rows_of(rgb), JpegOptions{quality, true, 0}, out);
}

}  // namespace albora::intake

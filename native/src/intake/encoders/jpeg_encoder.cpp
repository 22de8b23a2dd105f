#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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

// `restart_rows`: a restart marker after every MCU row, so that parts encoded apart can be
// joined (see encode_jpeg_in_parts).
bool compress(Compressor& c, const PixelRows& pixels, const JpegOptions& options, bool restart_rows = false) {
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
  if (restart_rows) c.cinfo.restart_in_rows = 1;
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

// Rows of one MCU: 8 at full chroma, 16 with halved chroma.
std::uint32_t mcu_rows(const JpegOptions& options) { return options.full_chroma ? 8 : 16; }

// Byte offset just past a file's SOS segment, where its entropy-coded data begins.
std::optional<std::size_t> scan_data_start(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 2;  // after SOI
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = data[at + 1];
    const std::size_t length = (std::size_t{data[at + 2]} << 8) | data[at + 3];
    if (marker == 0xDA) return at + 2 + length <= size ? std::optional(at + 2 + length) : std::nullopt;
    at += 2 + length;
  }
  return std::nullopt;
}

// Sets the frame height in the SOF0 segment of a file's header.
bool set_frame_height(std::uint8_t* data, std::size_t header_end, std::uint32_t height) {
  std::size_t at = 2;
  while (at + 9 <= header_end) {
    const std::uint8_t marker = data[at + 1];
    const std::size_t length = (std::size_t{data[at + 2]} << 8) | data[at + 3];
    if (marker == 0xC0) {
      data[at + 5] = static_cast<std::uint8_t>(height >> 8);
      data[at + 6] = static_cast<std::uint8_t>(height);
      return true;
    }
    at += 2 + length;
  }
  return false;
}

}  // namespace

void encode_jpeg_in_parts(const PixelRows& pixels, const JpegOptions& options, std::uint32_t parts,
                          std::vector<std::uint8_t>& out) {
  if (!pixels.data || pixels.width == 0 || pixels.height == 0) throw DecodeError("JPEG encoder: no pixels");
  const std::uint32_t unit = mcu_rows(options);
  const std::uint32_t units = (pixels.height + unit - 1) / unit;
  if (parts == 0) parts = std::thread::hardware_concurrency();
  parts = std::clamp<std::uint32_t>(parts, 1, std::min<std::uint32_t>(units, 8));
  if (parts == 1 || pixels.height > 65535) {
    encode_jpeg(pixels, options, out);
    return;
  }
  // Every part but the last holds whole MCU rows, so no block straddles two parts and the
  // joined file decodes to exactly the pixels of a file encoded in one go.
  std::unique_ptr<Compressor[]> compressors(new Compressor[parts]);
  std::vector<char> ok(parts, 0);
  std::vector<std::uint32_t> rows_in(parts);
  auto encode_part = [&](std::uint32_t i) {
    const std::uint32_t first = units * i / parts * unit;
    const std::uint32_t end = i + 1 == parts ? pixels.height : units * (i + 1) / parts * unit;
    rows_in[i] = end - first;
    PixelRows part = pixels;
    part.data = pixels.data + pixels.stride * first;
    part.height = end - first;
    ok[i] = compress(compressors[i], part, options, true) ? 1 : 0;
  };
  std::vector<std::thread> helpers;
  for (std::uint32_t i = 1; i < parts; ++i) helpers.emplace_back(encode_part, i);
  encode_part(0);
  for (auto& helper : helpers) helper.join();
  for (std::uint32_t i = 0; i < parts; ++i) {
    if (!ok[i]) throw DecodeError(std::string("JPEG encoder: ") + compressors[i].errors.message);
  }
  // The first part's header with the whole height, then each part's scan data with its restart
  // markers numbered on from the previous part's, a restart between parts, one end marker.
  out.clear();
  std::size_t total = 0;
  for (std::uint32_t i = 0; i < parts; ++i) total += compressors[i].destination.size + 2;
  out.reserve(total);
  std::uint32_t restarts = 0;  // restart markers written so far
  for (std::uint32_t i = 0; i < parts; ++i) {
    const GrowingDestination& d = compressors[i].destination;
    const std::optional<std::size_t> start = scan_data_start(d.data, d.size);
    if (!start || d.size < *start + 2) throw DecodeError("JPEG encoder: unexpected part layout");
    const std::size_t end = d.size - 2;  // before EOI
    if (i == 0) {
      out.assign(d.data, d.data + *start);
      if (!set_frame_height(out.data(), out.size(), pixels.height)) throw DecodeError("JPEG encoder: no frame header");
    } else {
      out.push_back(0xFF);
      out.push_back(static_cast<std::uint8_t>(0xD0 + restarts++ % 8));
    }
    // Copied in runs between 0xFF bytes; a restart marker is the only marker inside scan data.
    for (std::size_t at = *start; at < end;) {
      const auto* ff = static_cast<const std::uint8_t*>(std::memchr(d.data + at, 0xFF, end - at));
      const std::size_t stop = ff ? static_cast<std::size_t>(ff - d.data) : end;
      out.insert(out.end(), d.data + at, d.data + stop);
      if (stop == end) break;
      out.push_back(0xFF);
      at = stop + 1;
      if (at < end && d.data[at] >= 0xD0 && d.data[at] <= 0xD7) {
        out.push_back(static_cast<std::uint8_t>(0xD0 + restarts++ % 8));
        ++at;
      }
    }
  }
  out.push_back(0xFF);
  out.push_back(0xD9);
}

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

#include "intake/decoders/jpeg_decoder.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "intake/decoders/jpeg_errors.hpp"
// jerror.h after jpeglib.h: it needs its types.
#include <jerror.h>

#include "intake/decoders/decode_memory_budget.hpp"
#include "intake/decoders/image_limits.hpp"
#include "intake/decoders/jpeg_dc_decoder.hpp"

namespace albora::intake {

namespace {

// As many scans as any sane progressive file has; a hostile file with thousands of tiny
// scans would otherwise make the decoder sweep the coefficient buffer thousands of times.
constexpr int kMaxScans = 500;
constexpr std::uint64_t kMaxDecoderMemory = std::uint64_t{1} << 30;


void on_progress(j_common_ptr cinfo) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number > kMaxScans) {
    auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::snprintf(errors->message, sizeof errors->message, "Progressive JPEG has more than %d scans", kMaxScans);
    std::longjmp(errors->jump, 1);
  }
}

// One decompression with its error handling. Only this struct and plain values cross setjmp.
struct Decompressor {
  jpeg_decompress_struct cinfo;
  JpegErrorManager errors;
  jpeg_progress_mgr progress;

  explicit Decompressor(std::span<const std::uint8_t> data) {
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jpeg_error_exit;
    errors.pub.output_message = jpeg_quiet_message;
    errors.message[0] = '\0';
    jpeg_create_decompress(&cinfo);
    // Progressive files keep every coefficient of the image until the last scan; a hostile
    // header must not turn that into gigabytes. Past the cap libjpeg stops ("no backing store").
    cinfo.mem->max_memory_to_use = static_cast<long>(std::min<std::uint64_t>(kMaxDecoderMemory, max_image_pixels() * 8));
    progress.progress_monitor = on_progress;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  }
  ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
};

// Reads rows `band.first` to `band.last` into `image` (skipping those before); the whole image
// finishes the decode, a band leaves it unfinished after its last row. False when libjpeg failed
// (the text is in errors.message).
bool read_scanlines(Decompressor& d, Image& image, RowBand band) {
  if (setjmp(d.errors.jump)) return false;
  if (band.first > 0) jpeg_skip_scanlines(&d.cinfo, band.first);
  JSAMPROW rows[16];
  while (d.cinfo.output_scanline < band.last) {
    const JDIMENSION first = d.cinfo.output_scanline;
    const JDIMENSION wanted = std::min<JDIMENSION>(16, band.last - first);
    for (JDIMENSION i = 0; i < wanted; ++i) rows[i] = image.row(first + i);
    jpeg_read_scanlines(&d.cinfo, rows, wanted);
  }
  if (band.first == 0 && band.last == d.cinfo.output_height) {
    jpeg_finish_decompress(&d.cinfo);
  } else {
    jpeg_abort_decompress(&d.cinfo);
  }
  return true;
}

bool read_scanlines(Decompressor& d, Image& image) { return read_scanlines(d, image, {0, d.cinfo.output_height}); }

// jpeg_read_header; false on a fatal error, or (with `tables_only` set) on a stream of tables only.
bool read_header(Decompressor& d, bool& tables_only) {
  if (setjmp(d.errors.jump)) return false;
  tables_only = jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK;
  return true;
}

bool start(Decompressor& d) {
  if (setjmp(d.errors.jump)) return false;
  jpeg_start_decompress(&d.cinfo);
  return true;
}

// The whole-image coefficient buffer of a multi-scan file: 64 two-byte coefficients a block,
// up to the cap libjpeg is given.
std::uint64_t coefficient_bytes(const Decompressor& d) {
  std::uint64_t bytes = 0;
  for (int i = 0; i < d.cinfo.num_components; ++i) {
    const jpeg_component_info& c = d.cinfo.comp_info[i];
    bytes += std::uint64_t{c.width_in_blocks} * c.height_in_blocks * 128;
  }
  return std::min<std::uint64_t>(bytes, static_cast<std::uint64_t>(d.cinfo.mem->max_memory_to_use));
}

std::string jpeg_text(const Decompressor& d) {
  if (d.errors.pub.msg_code == JERR_NO_BACKING_STORE) return "JPEG: the image needs more memory than one photo may use";
  return std::string("JPEG: ") + d.errors.message;
}

}  // namespace

std::uint64_t scaled_side(std::uint32_t side, int k) { return (std::uint64_t{side} * static_cast<unsigned>(k) + 7) / 8; }

int idct_scale_for(std::uint32_t width, std::uint32_t height, std::uint32_t requested) {
  for (int k : {1, 2, 4}) {
    if (scaled_side(width, k) >= requested || scaled_side(height, k) >= requested) return k;
  }
  return 8;
}

int idct_eighths_for(std::uint32_t width, std::uint32_t height, std::uint32_t requested) {
  for (int k = 1; k < 8; ++k) {
    if (scaled_side(width, k) >= requested || scaled_side(height, k) >= requested) return k;
  }
  return 8;
}

FastJpegResult decode_jpeg_scaled(std::span<const std::uint8_t> data, std::uint32_t requested, bool dc_only,
                                  JpegScaleSteps steps, const RowsNeeded& rows) {
  FastJpegResult result;
  Decompressor d(data);
  bool tables_only = false;
  if (!read_header(d, tables_only)) {
    result.failure = jpeg_text(d);
    return result;
  }
  if (tables_only) {
    result.failure = "JPEG decoder returned no image information";
    return result;
  }
  const bool grey = d.cinfo.num_components == 1 && d.cinfo.data_precision <= 8;
  const bool colour = d.cinfo.num_components == 3 && d.cinfo.data_precision == 8;
  if (!grey && !colour) {
    result.failure = "JPEG pixel format requires full decoder";
    return result;
  }
  result.scale = steps == JpegScaleSteps::Eighths
                     ? idct_eighths_for(d.cinfo.image_width, d.cinfo.image_height, requested)
                     : idct_scale_for(d.cinfo.image_width, d.cinfo.image_height, requested);
  try {
    // The size decoded is what counts: a panorama beyond the full-size limit is fine at 1/8.
    check_image_size(scaled_side(d.cinfo.image_width, result.scale), scaled_side(d.cinfo.image_height, result.scale));
  } catch (const DecodeError& e) {
    result.failure = e.what();
    return result;
  }
  // At 1/8 a progressive file needs only its DC scans; libjpeg would decode every scan into a
  // full-size coefficient buffer first.
  if (dc_only && result.scale == 1 && d.cinfo.progressive_mode && !d.cinfo.arith_code &&
      (grey || d.cinfo.jpeg_color_space == JCS_YCbCr)) {
    if (std::optional<Image> image = decode_progressive_jpeg_dc(data)) {
      result.image = std::move(image);
      result.dc_only = true;
      return result;
    }
  }
  try {
    // libjpeg keeps every coefficient of a progressive file, whatever the output scale.
    if (d.cinfo.progressive_mode) reserve_decode_memory(coefficient_bytes(d));
  } catch (const DecodeError& e) {
    result.failure = e.what();
    return result;
  }
  d.cinfo.scale_num = static_cast<unsigned>(result.scale);
  d.cinfo.scale_denom = 8;
  // The decoder expands greyscale to RGB itself, on the way out.
  d.cinfo.out_color_space = JCS_RGB;
  if (!start(d)) {
    result.failure = jpeg_text(d);
    return result;
  }
  if (d.cinfo.output_components != 3) {
    result.failure = "JPEG pixel format requires full decoder";
    return result;
  }
  Image image(d.cinfo.output_width, d.cinfo.output_height, 3);
  RowBand band{0, d.cinfo.output_height};
  if (rows) {
    band = rows(d.cinfo.output_width, d.cinfo.output_height);
    band.last = std::min<std::uint32_t>(band.last, d.cinfo.output_height);
    band.first = std::min(band.first, band.last);
  }
  if (!read_scanlines(d, image, band)) {
    result.failure = jpeg_text(d);
    return result;
  }
  result.image = std::move(image);
  return result;
}

namespace {

// Adobe-style CMYK JPEGs store inverted ink values; others store ink directly.
void cmyk_to_rgb(const std::uint8_t* cmyk, std::uint8_t* rgb, std::uint32_t count, bool inverted) {
  for (std::uint32_t i = 0; i < count; ++i, cmyk += 4, rgb += 3) {
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    rgb[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
    rgb[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    rgb[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
  }
}

bool read_cmyk_scanlines(Decompressor& d, Image& image, std::uint8_t* row_buffer) {
  if (setjmp(d.errors.jump)) return false;
  const bool inverted = d.cinfo.saw_Adobe_marker;
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    const JDIMENSION y = d.cinfo.output_scanline;
    JSAMPROW row = row_buffer;
    jpeg_read_scanlines(&d.cinfo, &row, 1);
    cmyk_to_rgb(row_buffer, image.row(y), image.width(), inverted);
  }
  jpeg_finish_decompress(&d.cinfo);
  return true;
}

}  // namespace

Image decode_jpeg(std::span<const std::uint8_t> data) {
  Decompressor d(data);
  bool tables_only = false;
  if (!read_header(d, tables_only)) throw DecodeError(jpeg_text(d));
  if (tables_only) throw DecodeError("JPEG: the file holds tables but no image");
  check_image_size(d.cinfo.image_width, d.cinfo.image_height);
  const bool cmyk = d.cinfo.num_components == 4;
  d.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  if (!start(d)) throw DecodeError(jpeg_text(d));
  Image image(d.cinfo.output_width, d.cinfo.output_height, 3);
  if (cmyk) {
    std::unique_ptr<std::uint8_t[]> row(new std::uint8_t[std::size_t{d.cinfo.output_width} * 4]);
    if (!read_cmyk_scanlines(d, image, row.get())) throw DecodeError(jpeg_text(d));
  } else {
    if (!read_scanlines(d, image)) throw DecodeError(jpeg_text(d));
  }
  return image;
}

}  // namespace albora::intake

/*
 * Makes the images and encoded files the intake tests run on, and offers small helpers to inspect
 * results. The image makers fill pixels from a formula, a constant or a seed, so the same
 * arguments give the same pixels. JPEG, PNG, TIFF, GIF and WebP files come from their usual
 * libraries, with the output gathered in memory as FileBytes, while EXIF blocks and BMP files are
 * written field by field. The rest splits a bundle into its parts and handles files in temporary
 * directories.
 */
#include "fixtures.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace albora::intake::test {

// The C++ standard fixes the sequence of mt19937, so a seed gives the same noise on every
// platform. Each byte takes the low 8 bits of one draw.
Image random_image(std::uint32_t width, std::uint32_t height, int channels, std::uint32_t seed) {
  Image image(width, height, channels);
  std::mt19937 rng(seed);
  for (std::size_t i = 0; i < image.size_bytes(); ++i) image.data()[i] = static_cast<std::uint8_t>(rng());
  return image;
}

// Red and green on top, blue and white below: four different corners tell every turn and mirroring
// apart. With an odd size the middle column or row goes to the right or bottom, so a width of 5
// splits into 2 and 3.
Image quadrant_image(std::uint32_t width, std::uint32_t height) {
  Image image(width, height, 3);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const bool right = x >= width / 2, bottom = y >= height / 2;
      std::uint8_t* p = image.row(y) + x * 3;
      const std::uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
      std::memcpy(p, colours[(bottom ? 2 : 0) + (right ? 1 : 0)], 3);
    }
  }
  return image;
}

// Red rises to the right, green rises downwards and blue falls along both. Integer division keeps
// red and green just below 255: the last of 2000 columns gets 1999 * 255 / 2000 = 254.
Image gradient_image(std::uint32_t width, std::uint32_t height) {
  Image image(width, height, 3);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = image.row(y) + x * 3;
      p[0] = static_cast<std::uint8_t>(x * 255 / width);
      p[1] = static_cast<std::uint8_t>(y * 255 / height);
      p[2] = static_cast<std::uint8_t>(255 - (x + y) * 255 / (width + height));
    }
  }
  return image;
}

Image flat_image(std::uint32_t width, std::uint32_t height, int channels, std::uint8_t value) {
  Image image(width, height, channels);
  std::memset(image.data(), value, image.size_bytes());
  return image;
}

// Keeps the low 16 bits of the value and drops the rest: 0x12345 is written as 0x2345.
void put_u16(FileBytes& out, std::uint32_t value, bool big_endian) {
  const auto high = static_cast<std::uint8_t>(value >> 8), low = static_cast<std::uint8_t>(value);
  out.push_back(big_endian ? high : low);
  out.push_back(big_endian ? low : high);
}

// Writes the two halves in file order, so 0x01020304 becomes 01 02 03 04 big-endian and 04 03 02
// 01 little-endian.
void put_u32(FileBytes& out, std::uint32_t value, bool big_endian) {
  put_u16(out, big_endian ? value >> 16 : value & 0xFFFF, big_endian);
  put_u16(out, big_endian ? value & 0xFFFF : value >> 16, big_endian);
}

// Writes a TIFF header and an IFD with a single orientation entry. Type and count can be set
// freely to produce unusual encodings; types other than 1, 3 and 5 are written as one 32-bit
// number for each value.
FileBytes exif_block(std::uint32_t orientation, bool big_endian, std::uint16_t type, std::uint32_t count) {
  FileBytes out;
  const auto u16 = [&](std::uint32_t v) { put_u16(out, v, big_endian); };
  const auto u32 = [&](std::uint32_t v) { put_u32(out, v, big_endian); };
  out.push_back(big_endian ? 'M' : 'I');
  out.push_back(big_endian ? 'M' : 'I');
  u16(42);
  u32(8);  // IFD0 right after the header
  u16(1);  // one entry
  u16(274);
  u16(type);
  u32(count);
  // Decides only whether the values fit into the four-byte field: one short stays inline, three
  // shorts take 6 bytes and move behind the IFD. A rational really takes 8 bytes but counts as 4
  // here, which is why type 5 is tested separately.
  const std::size_t value_size = (type == 1 ? 1 : type == 3 ? 2 : 4) * std::size_t{count};
  if (type == 5 || value_size > 4) {
    u32(8 + 2 + 12 + 4);  // values after the IFD
  } else if (type == 1) {
    out.push_back(static_cast<std::uint8_t>(orientation));
    out.insert(out.end(), 3, 0);
  } else if (type == 3) {
    // A short sits at the start of the field in both byte orders, with the padding after it.
    // Written as one 32-bit number, a big-endian value would land in the last two bytes.
    u16(orientation);
    u16(0);
  } else {
    u32(orientation);
  }
  u32(0);  // no next IFD
  if (type == 5 || value_size > 4) {
    // Only a rational can get here with a count of 0, and it still gets one value, so its offset
    // points at real bytes.
    for (std::uint32_t i = 0; i < std::max<std::uint32_t>(count, 1); ++i) {
      if (type == 3) u16(orientation);
      else if (type == 1) out.push_back(static_cast<std::uint8_t>(orientation));
      else u32(orientation);
      // The denominator: an orientation of 6 is stored as 6/1.
      if (type == 5) u32(1);
    }
  }
  return out;
}

// Encodes with libjpeg into memory. Grey and CMYK output are derived from the RGB pixels row by
// row, so the input needs at least three channels whatever components says. The standard error
// handler exits the process on a fatal error, so a bad combination of options ends the whole test
// program.
FileBytes make_jpeg(const Image& rgb, const JpegOptions& options) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = rgb.width();
  cinfo.image_height = rgb.height();
  cinfo.input_components = options.components;
  cinfo.in_color_space = options.components == 1 ? JCS_GRAYSCALE : options.components == 4 ? JCS_CMYK : JCS_RGB;
  // Reads the input colour space set above and resets quality and sampling, so it has to come
  // after the first and before the other two.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  if (!options.chroma_subsampled) {
    // By default libjpeg samples luma 2 by 2 against chroma. Factors of one everywhere keep chroma
    // at full resolution.
    for (int i = 0; i < cinfo.num_components; ++i) cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
  }
  // Counted in rows of MCUs, not pixel rows; 0 writes no restart markers.
  cinfo.restart_in_rows = options.restart_rows;
  if (options.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline. The
  // EXIF segment therefore follows the JFIF header.
  if (!options.exif.empty()) {
    FileBytes app1 = {'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), options.exif.begin(), options.exif.end());
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, app1.data(), static_cast<unsigned>(app1.size()));
  }
  std::vector<std::uint8_t> row(std::size_t{rgb.width()} * options.components);
  while (cinfo.next_scanline < cinfo.image_height) {
    const std::uint8_t* in = rgb.row(cinfo.next_scanline);
    for (std::uint32_t x = 0; x < rgb.width(); ++x) {
      const std::uint8_t* p = in + std::size_t{x} * rgb.channels();
      if (options.components == 1) {
        // Luma weights in thousandths, with 500 added to round: pure red gives (76245 + 500) /
        // 1000 = 76.
        row[x] = static_cast<std::uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000);
      } else if (options.components == 4) {
        // Adobe CMYK as libjpeg stores it: inverted ink, no black ink here.
        row[x * 4 + 0] = p[0];
        row[x * 4 + 1] = p[1];
        row[x * 4 + 2] = p[2];
        row[x * 4 + 3] = 255;
      } else {
        std::memcpy(&row[x * 3], p, 3);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // libjpeg may replace the buffer as it grows, so pointer and size are final only after
  // jpeg_finish_compress. The memory came from malloc inside the library and is released with free
  // once copied.
  FileBytes out(buffer, buffer + size);
  free(buffer);
  return out;
}

namespace {

// The io pointer is the FileBytes given to png_set_write_fn, which has to outlive the write
// struct.
void append_to(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<FileBytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Nothing to flush in memory. A null function would make libpng use its stdio default, which takes
// the io pointer for a FILE.
void no_flush(png_structp) {}

}  // namespace

// Palette mode wins over grey and alpha. Grey writes the first channel as it is, without mixing
// the three. The bit depth has to be 8 or 16 because the sample size is an eighth of it, and
// palette output needs 8.
FileBytes make_png(const Image& image, const PngOptions& options) {
  FileBytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, append_to, no_flush);
  const bool alpha = image.channels() == 4;
  int colour_type = options.grey ? (alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY)
                                 : (alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
  if (options.palette_with_transparency) colour_type = PNG_COLOR_TYPE_PALETTE;
  png_set_IHDR(png, info, image.width(), image.height(), options.bit_depth, colour_type,
               options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (options.palette_with_transparency) {
    // A 3-3-2 palette, entry 0 fully transparent.
    png_color palette[256];
    png_byte trans[1] = {0};
    for (int i = 0; i < 256; ++i) {
      // Stretches three, three and two bits to the full range: index 224 is 111 000 00 in binary
      // and becomes pure red.
      palette[i] = {static_cast<png_byte>((i >> 5) * 255 / 7), static_cast<png_byte>(((i >> 2) & 7) * 255 / 7),
                    static_cast<png_byte>((i & 3) * 255 / 3)};
    }
    png_set_PLTE(png, info, palette, 256);
    png_set_tRNS(png, info, trans, 1, nullptr);
  }
  if (!options.exif.empty()) png_set_eXIf_1(png, info, static_cast<png_uint_32>(options.exif.size()),
                                             const_cast<png_bytep>(options.exif.data()));
  // Writes the chunks set so far, so palette, transparency and EXIF have to be set before this
  // call.
  png_write_info(png, info);
  // For Adam7 libpng wants the full set of rows once for each of its seven passes and picks the
  // pixels it needs itself.
  const int passes = options.interlaced ? png_set_interlace_handling(png) : 1;
  if (options.bit_depth == 16) png_set_swap(png);  // rows below are little-endian 16-bit
  const int in_channels = image.channels();
  const int out_channels = options.palette_with_transparency ? 1 : (options.grey ? 1 : 3) + (alpha ? 1 : 0);
  const int sample_bytes = options.bit_depth / 8;
  std::vector<std::uint8_t> row(std::size_t{image.width()} * out_channels * sample_bytes);
  for (int pass = 0; pass < passes; ++pass) {
    for (std::uint32_t y = 0; y < image.height(); ++y) {
      const std::uint8_t* in = image.row(y);
      for (std::uint32_t x = 0; x < image.width(); ++x) {
        const std::uint8_t* p = in + std::size_t{x} * in_channels;
        std::vector<int> samples;
        if (options.palette_with_transparency) {
          // Packs a colour into the index of the palette above: 200, 100, 50 gives 192 + 12 + 0 =
          // 204. Colours with red and green below 32 and blue below 64 give 0, the transparent
          // entry.
          samples = {(p[0] >> 5) << 5 | ((p[1] >> 5) << 2) | (p[2] >> 6)};
        } else if (options.grey) {
          samples = {p[0]};
        } else {
          samples = {p[0], p[1], p[2]};
        }
        if (alpha && !options.palette_with_transparency) samples.push_back(p[3]);
        for (int c = 0; c < out_channels; ++c) {
          const std::size_t at = (std::size_t{x} * out_channels + c) * sample_bytes;
          if (sample_bytes == 2) {
            const int v16 = samples[c] * 257;  // the 8-bit value spread over 16 bits
            row[at] = static_cast<std::uint8_t>(v16 & 0xFF);
            row[at + 1] = static_cast<std::uint8_t>(v16 >> 8);
          } else {
            row[at] = static_cast<std::uint8_t>(samples[c]);
          }
        }
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

namespace {

// Stands in for the file libtiff works on: the bytes and the current position, shared by the
// callbacks below through the client handle.
struct TiffBuffer {
  FileBytes data;
  toff_t offset = 0;
};
tmsize_t tiff_read(thandle_t h, void* out, tmsize_t n) {
  auto* b = static_cast<TiffBuffer*>(h);
  // Both sizes are unsigned, so a position past the end has to be caught before subtracting; it
  // reads 0 bytes.
  const std::size_t count = std::min<std::size_t>(n, b->data.size() > b->offset ? b->data.size() - b->offset : 0);
  std::memcpy(out, b->data.data() + b->offset, count);
  b->offset += count;
  return static_cast<tmsize_t>(count);
}
tmsize_t tiff_write(thandle_t h, void* in, tmsize_t n) {
  auto* b = static_cast<TiffBuffer*>(h);
  // libtiff goes back to patch offsets it wrote earlier, so the buffer grows only when a write
  // passes its end and is otherwise overwritten in place. Any gap left by a seek is filled with
  // zeros.
  if (b->offset + n > b->data.size()) b->data.resize(b->offset + n);
  std::memcpy(b->data.data() + b->offset, in, static_cast<std::size_t>(n));
  b->offset += n;
  return n;
}
toff_t tiff_seek(thandle_t h, toff_t off, int whence) {
  auto* b = static_cast<TiffBuffer*>(h);
  // toff_t is unsigned, so a negative offset arrives wrapped and the addition wraps it back to the
  // right position.
  b->offset = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? b->offset : b->data.size()) + off;
  return b->offset;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t h) { return static_cast<TiffBuffer*>(h)->data.size(); }
// Returning 0 tells libtiff that the data cannot be mapped, so it uses the read callback.
int tiff_map(thandle_t, void**, toff_t*) { return 0; }
void tiff_unmap(thandle_t, void*, toff_t) {}

}  // namespace

// Stores the image as a single strip of 8-bit samples. The orientation is only recorded in its
// tag; the pixels are written unturned.
FileBytes make_tiff(const Image& image, std::uint16_t orientation) {
  TiffBuffer buffer;
  TIFF* tif = TIFFClientOpen("fixture", "w", &buffer, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size,
                             tiff_map, tiff_unmap);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.width());
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.height());
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, image.channels());
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, image.height());
  if (image.channels() == 4) {
    // Declares the fourth sample as alpha that is not multiplied into the colours.
    const std::uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  for (std::uint32_t y = 0; y < image.height(); ++y) {
    TIFFWriteScanline(tif, const_cast<std::uint8_t*>(image.row(y)), y, 0);
  }
  // Writes the pending strip and the directory, so the buffer is a complete file only after this
  // call.
  TIFFClose(tif);
  return buffer.data;
}

namespace {

// giflib treats any returned count other than the requested length as a write error.
int gif_append(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<FileBytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

}  // namespace

// Each frame raises red by 64 up to 255, so a red of 100 becomes 164, 228 and 255 in the following
// frames. Pixels are packed 3-3-2 like the palette, and transparent_index names the palette entry
// that is transparent in every frame.
FileBytes make_gif(const Image& rgb, int frames, int transparent_index) {
  FileBytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, gif_append, &error);
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = {static_cast<GifByteType>((i >> 5) * 255 / 7), static_cast<GifByteType>(((i >> 2) & 7) * 255 / 7),
                  static_cast<GifByteType>((i & 3) * 255 / 3)};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  // Graphics control extensions need GIF89a, and the signature is written together with the screen
  // descriptor, so the version is set first.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, static_cast<int>(rgb.width()), static_cast<int>(rgb.height()), 8, 0, map);
  std::vector<GifPixelType> line(rgb.width());
  for (int f = 0; f < frames; ++f) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    // In hundredths of a second, so 100 ms.
    gcb.DelayTime = 10;
    gcb.TransparentColor = transparent_index;
    GifByteType extension[4];
    const std::size_t n = EGifGCBToExtension(&gcb, extension);
    // A graphics control block applies to the image that follows it, so one goes ahead of each
    // image descriptor.
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), extension);
    EGifPutImageDesc(gif, 0, 0, static_cast<int>(rgb.width()), static_cast<int>(rgb.height()), false, nullptr);
    for (std::uint32_t y = 0; y < rgb.height(); ++y) {
      for (std::uint32_t x = 0; x < rgb.width(); ++x) {
        const std::uint8_t* p = rgb.row(y) + x * rgb.channels();
        const int r = std::min(255, p[0] + 64 * f), g = p[1], b = p[2];
        line[x] = static_cast<GifPixelType>(((r >> 5) << 5) | ((g >> 5) << 2) | (b >> 6));
      }
      EGifPutLine(gif, line.data(), static_cast<int>(rgb.width()));
    }
  }
  EGifCloseFile(gif, &error);
  // giflib copied the map for the screen descriptor, so this one is still ours to free.
  GifFreeMapObject(map);
  return out;
}

// Encodes losslessly, so opaque pixels can be compared exactly. Without EXIF the plain file is
// returned; with it the mux library rebuilds the file in the extended container that can hold the
// extra chunk.
FileBytes make_webp(const Image& image, const FileBytes& exif) {
  std::uint8_t* encoded = nullptr;
  const int stride = static_cast<int>(image.stride());
  const std::size_t size =
      image.channels() == 4
          ? WebPEncodeLosslessRGBA(image.data(), static_cast<int>(image.width()), static_cast<int>(image.height()), stride, &encoded)
          : WebPEncodeLosslessRGB(image.data(), static_cast<int>(image.width()), static_cast<int>(image.height()), stride, &encoded);
  FileBytes simple(encoded, encoded + size);
  WebPFree(encoded);
  if (exif.empty()) return simple;

  const WebPData bitstream{simple.data(), simple.size()};
  // The last argument makes the mux copy the data rather than refer to the vector.
  WebPMux* mux = WebPMuxCreate(&bitstream, 1);
  const WebPData exif_data{exif.data(), exif.size()};
  WebPMuxSetChunk(mux, "EXIF", &exif_data, 1);
  WebPData assembled;
  WebPMuxAssemble(mux, &assembled);
  FileBytes out(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return out;
}

// Both images need four channels, because they are imported as RGBA, and the same size, because
// the canvas is taken from the first.
FileBytes make_animated_webp(const Image& first, const Image& second) {
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  WebPAnimEncoder* encoder =
      WebPAnimEncoderNew(static_cast<int>(first.width()), static_cast<int>(first.height()), &options);
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = 1;
  int timestamp = 0;
  for (const Image* frame : {&first, &second}) {
    WebPPicture picture;
    WebPPictureInit(&picture);
    // Lossless encoding works on ARGB samples. Without this the import would convert to YUV and
    // change the colours.
    picture.use_argb = 1;
    picture.width = static_cast<int>(frame->width());
    picture.height = static_cast<int>(frame->height());
    WebPPictureImportRGBA(&picture, frame->data(), static_cast<int>(frame->stride()));
    WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
    WebPPictureFree(&picture);
    timestamp += 100;
  }
  // A null frame ends the animation. Its timestamp of 200 gives the second frame its 100 ms.
  WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
  WebPData data;
  WebPDataInit(&data);
  WebPAnimEncoderAssemble(encoder, &data);
  FileBytes out(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return out;
}

FileBytes make_bmp24(const Image& rgb, bool top_down) {
  // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored as 16.
  const std::uint32_t stride = (rgb.width() * 3 + 3) & ~3u;
  const std::uint32_t pixels = stride * rgb.height();
  FileBytes out(54 + pixels, 0);
  auto u16 = [&](std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  auto u32 = [&](std::size_t at, std::uint32_t v) {
    u16(at, v & 0xFFFF);
    u16(at + 2, v >> 16);
  };
  out[0] = 'B';
  out[1] = 'M';
  u32(2, static_cast<std::uint32_t>(out.size()));
  // Pixels start after the 14-byte file header and the 40-byte info header. Fields not set here
  // stay zero from the allocation, including compression, where 0 means none, and the row padding.
  u32(10, 54);
  u32(14, 40);
  u32(18, rgb.width());
  // A negative height marks rows stored from the top: 3 rows become 0xFFFFFFFD. Otherwise the last
  // image row comes first in the file.
  u32(22, top_down ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(rgb.height())) : rgb.height());
  u16(26, 1);
  u16(28, 24);
  u32(34, pixels);
  for (std::uint32_t y = 0; y < rgb.height(); ++y) {
    const std::uint32_t file_row = top_down ? y : rgb.height() - 1 - y;
    for (std::uint32_t x = 0; x < rgb.width(); ++x) {
      const std::uint8_t* p = rgb.row(y) + x * rgb.channels();
      std::uint8_t* q = &out[54 + file_row * stride + x * 3];
      // BMP stores blue, green, red.
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
    }
  }
  return out;
}

// The header takes 25 bytes: width, height, thumbnail length and display length as little-endian
// 32-bit numbers, the source length as 64 bits in two halves, and a format byte. Thumbnail and
// display follow back to back.
BundleParts split_bundle(const std::vector<std::uint8_t>& bundle) {
  if (bundle.size() < 25) throw std::runtime_error("bundle shorter than its header");
  auto u32 = [&](std::size_t at) {
    return bundle[at] | (std::uint32_t{bundle[at + 1]} << 8) | (std::uint32_t{bundle[at + 2]} << 16) |
           (std::uint32_t{bundle[at + 3]} << 24);
  };
  BundleParts parts;
  parts.width = u32(0);
  parts.height = u32(4);
  const std::uint32_t t = u32(8), d = u32(12);
  parts.source_length = u32(16) | (std::uint64_t{u32(20)} << 32);
  parts.format = bundle[24];
  // Adds up in 64 bits, so huge lengths cannot wrap round to a matching size. Lengths of 100 and
  // 400 need exactly 525 bytes; passing this check keeps the two copies below inside the bundle.
  if (bundle.size() != 25 + std::uint64_t{t} + d) throw std::runtime_error("bundle length disagrees with its header");
  parts.thumbnail.assign(bundle.begin() + 25, bundle.begin() + 25 + t);
  parts.display.assign(bundle.begin() + 25 + t, bundle.end());
  return parts;
}

// Widened to int so that gtest prints numbers and differences can be negative. The position has to
// lie inside the image.
std::vector<int> pixel(const Image& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.row(y) + std::size_t{x} * image.channels();
  return std::vector<int>(p, p + image.channels());
}

// A file that cannot be opened gives an empty result, the same as an empty file.
FileBytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return FileBytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const FileBytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "albora-intake-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the string holds the real name only after the
  // call.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The overload with an error code does not report failures by throwing, which in a destructor
  // would end the program.
  std::filesystem::remove_all(path_, ec);
}

// Lists one level, files and folders alike. The order of a directory listing is unspecified, so
// the names are sorted for comparison. A folder that cannot be opened gives an empty list.
std::vector<std::string> TempDir::names(const std::string& sub) const {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(sub.empty() ? path_ : path_ + "/" + sub, ec)) {
    out.push_back(e.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace albora::intake::test

// Our own BMP decoder: OS/2 and Windows headers (core, info, V2 to V5), 1/4/8-bit palettes,
// RLE4 and RLE8, 16/24/32-bit pixels with or without bit-field masks. A file whose masks
// include alpha gives an RGBA image. Every read is bounds-checked; truncated pixel data fails.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "intake/decoders/image_decoder.hpp"
#include "intake/decoders/image_limits.hpp"

namespace albora::intake {

namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

[[noreturn]] void fail(const std::string& what) { throw DecodeError("BMP: " + what); }

// Little-endian reads assembled byte by byte, so neither the host's byte order nor alignment
// matters. Reading past the end throws through fail.
struct Bytes {
  std::span<const std::uint8_t> data;

  void need(std::size_t at, std::size_t n) const {
    if (at > data.size() || data.size() - at < n) fail("the file is truncated");
  }
  std::uint32_t u8(std::size_t at) const {
    need(at, 1);
    return data[at];
  }
  std::uint32_t u16(std::size_t at) const {
    need(at, 2);
    return data[at] | (std::uint32_t{data[at + 1]} << 8);
  }
  std::uint32_t u32(std::size_t at) const {
    need(at, 4);
    return data[at] | (std::uint32_t{data[at + 1]} << 8) | (std::uint32_t{data[at + 2]} << 16) |
           (std::uint32_t{data[at + 3]} << 24);
  }
};

// One colour channel described by a bit mask, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  // Mask 0x03E0 gives shift 5 and max 31. A zero mask means the channel is absent and returns
  // early, as the loop below would never find a set bit.
  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (mask == 0) return;
    while (((mask >> shift) & 1u) == 0) ++shift;
    max = mask >> shift;
    // Masks must be one run of bits; a gap would make "max" meaningless.
    if ((max & (max + 1)) != 0) fail("the bit-field mask is not contiguous");
  }
  // Scales 0..max to 0..255, rounding to nearest: with max 31, a value of 16 gives (4080 + 15) /
  // 31 = 132. The 64-bit value keeps the product from overflowing under wide masks, and the
  // zero-mask return avoids dividing by zero.
  std::uint8_t read(std::uint32_t pixel) const {
    if (mask == 0) return 0;
    const std::uint64_t v = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
  }
};

struct Header {
  // Held in 64 bits so that even the lowest 32-bit height can be negated in decode_bmp.
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: rows stored top-down
  std::uint32_t bits = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t palette_size = 0;
  std::size_t palette_offset = 0;
  std::size_t palette_entry = 4;  // BGR0; the OS/2 core header uses 3-byte BGR
  std::array<std::uint32_t, 4> masks{};  // r, g, b, a
  std::size_t pixel_offset = 0;
};

// Collects the layout without judging dimensions or bit depth; decode_bmp does that before the
// values are used.
Header read_header(const Bytes& in) {
  Header h;
  h.pixel_offset = in.u32(10);
  const std::uint32_t dib_size = in.u32(14);
  const std::size_t dib = 14;
  // The core header has 16-bit dimensions and no compression or palette-count field, so those keep
  // their defaults: uncompressed, and zero for a full palette.
  if (dib_size == 12) {
    h.width = in.u16(dib + 4);
    h.height = static_cast<std::int16_t>(in.u16(dib + 6));
    h.bits = in.u16(dib + 10);
    h.palette_entry = 3;
  } else if (dib_size >= 40 && dib_size <= 124) {
    h.width = static_cast<std::int32_t>(in.u32(dib + 4));
    h.height = static_cast<std::int32_t>(in.u32(dib + 8));
    h.bits = in.u16(dib + 14);
    h.compression = in.u32(dib + 16);
    h.palette_size = in.u32(dib + 32);
    // In this header value 3 does not mean bit fields, so it must be refused before the mask code
    // below sees it.
    if (dib_size == 64 && h.compression >= 3) fail("OS/2 compression methods are not supported");
  } else {
    fail("unsupported header size " + std::to_string(dib_size));
  }
  std::size_t after_header = dib + dib_size;
  if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
    const int count = h.compression == kAlphaBitFields ? 4 : 3;
    // Version 2 and later headers hold the masks; the plain info header is followed by them.
    const bool masks_in_header = dib_size >= 52;
    // For a 40-byte header both choices give offset 54. The distinction matters for the palette,
    // which moves past masks that follow the header, to 66 after three of them.
    std::size_t at = masks_in_header ? dib + 40 : after_header;
    for (int i = 0; i < count; ++i) h.masks[i] = in.u32(at + 4 * i);
    // Read for plain bit fields too, so a larger header can supply alpha even when only three
    // masks were counted.
    if (dib_size >= 56) h.masks[3] = in.u32(dib + 52);
    if (!masks_in_header) after_header += 4 * count;
  }
  h.palette_offset = after_header;
  return h;
}

struct Palette {
  std::array<std::array<std::uint8_t, 3>, 256> colours{};
  std::uint32_t size = 0;

  // Pixel data may name an index beyond the entries present; it comes out black.
  std::array<std::uint8_t, 3> at(std::uint32_t index) const {
    return index < size ? colours[index] : std::array<std::uint8_t, 3>{0, 0, 0};
  }
};

Palette read_palette(const Bytes& in, const Header& h) {
  Palette p;
  if (h.bits > 8) return p;
  const std::uint32_t full = 1u << h.bits;
  // Zero means a full palette, and a count above what the depth can index is cut to it.
  p.size = h.palette_size == 0 || h.palette_size > full ? full : h.palette_size;
  // Some writers claim more entries than fit before the pixels; take only those present.
  const std::size_t room = h.pixel_offset > h.palette_offset ? (h.pixel_offset - h.palette_offset) / h.palette_entry : 0;
  // With the palette at 54, pixels at 118 and 4-byte entries there is room for 16.
  if (room < p.size) p.size = static_cast<std::uint32_t>(room);
  for (std::uint32_t i = 0; i < p.size; ++i) {
    const std::size_t at = h.palette_offset + i * h.palette_entry;
    p.colours[i] = {static_cast<std::uint8_t>(in.u8(at + 2)), static_cast<std::uint8_t>(in.u8(at + 1)),
                    static_cast<std::uint8_t>(in.u8(at))};
  }
  return p;
}

// Writes colour only and leaves any fourth byte alone. The caller keeps x and y inside the image.
void put(Image& image, std::uint32_t x, std::uint32_t y, std::array<std::uint8_t, 3> rgb) {
  std::uint8_t* px = image.row(y) + std::size_t{x} * image.channels();
  px[0] = rgb[0];
  px[1] = rgb[1];
  px[2] = rgb[2];
}

void decode_uncompressed(const Bytes& in, const Header& h, const Palette& palette, Image& image) {
  const std::uint32_t width = image.width(), height = image.height();
  // Rows are padded to four bytes: 5 pixels of 24 bits need 15 bytes and take 16.
  const std::size_t stride = ((std::size_t{h.bits} * width + 31) / 32) * 4;
  // This one check covers the whole pixel area, which the loops below read through a raw pointer
  // without further tests.
  in.need(h.pixel_offset, stride * height);

  std::array<std::uint32_t, 4> masks = h.masks;
  // Without bit fields the masks are the fixed 5-5-5 and 8-8-8 layouts. The spare bits are
  // ignored, since the image then has no alpha channel.
  if (h.compression == kRgb && h.bits == 16) masks = {0x7C00, 0x03E0, 0x001F, 0};
  if (h.compression == kRgb && h.bits == 32) masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
  const Channel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);

  for (std::uint32_t row = 0; row < height; ++row) {
    // A positive height means the bottom row is stored first: in a 4-row image, stored row 0 goes
    // to y = 3.
    const std::uint32_t y = h.height < 0 ? row : height - 1 - row;
    const std::uint8_t* src = in.data.data() + h.pixel_offset + row * stride;
    std::uint8_t* out = image.row(y);
    for (std::uint32_t x = 0; x < width; ++x) {
      switch (h.bits) {
        case 1: case 2: case 4: case 8: {
          const std::size_t bit = std::size_t{x} * h.bits;
          // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12, so it
          // takes byte 1 with shift 0, the low half.
          const std::uint32_t index = (src[bit / 8] >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1);
          put(image, x, y, palette.at(index));
          break;
        }
        case 24:
          // Stepping by three is right here because 24-bit files are accepted only uncompressed,
          // and alpha needs bit fields. The file stores blue first, hence the swap.
          out[x * 3 + 0] = src[x * 3 + 2];
          out[x * 3 + 1] = src[x * 3 + 1];
          out[x * 3 + 2] = src[x * 3 + 0];
          break;
        case 16: case 32: {
          const std::uint32_t pixel = h.bits == 16 ? src[x * 2] | (std::uint32_t{src[x * 2 + 1]} << 8)
                                                   : src[x * 4] | (std::uint32_t{src[x * 4 + 1]} << 8) |
                                                         (std::uint32_t{src[x * 4 + 2]} << 16) |
                                                         (std::uint32_t{src[x * 4 + 3]} << 24);
          std::uint8_t* px = out + std::size_t{x} * image.channels();
          px[0] = r.read(pixel);
          px[1] = g.read(pixel);
          px[2] = b.read(pixel);
          if (image.channels() == 4) px[3] = a.read(pixel);
          break;
        }
      }
    }
  }
}

// Run-length data: runs of one index, absolute runs, end of line, end of bitmap and deltas.
// Pixels the data never reaches stay black.
void decode_rle(const Bytes& in, const Header& h, const Palette& palette, Image& image) {
  const bool four = h.compression == kRle4;
  const std::uint32_t width = image.width(), height = image.height();
  std::memset(image.data(), 0, image.size_bytes());
  std::size_t at = h.pixel_offset;
  std::uint32_t x = 0, row = 0;
  // Drops pixels outside the image but still advances x. The row flip assumes bottom-up data,
  // which decode_bmp enforces for run-length files.
  auto emit = [&](std::uint32_t index) {
    if (x < width && row < height) put(image, x, height - 1 - row, palette.at(index));
    ++x;
  };
  // Reaching the last row ends decoding even if no end-of-bitmap code follows.
  while (row < height) {
    if (at + 2 > in.data.size()) fail("the run-length data is truncated");
    const std::uint32_t count = in.u8(at), value = in.u8(at + 1);
    at += 2;
    if (count > 0) {
      // A 4-bit run alternates the two halves of its byte: count 3 with value 0x5A gives 5, 10, 5.
      // The run stops at the right edge and does not wrap to the next row.
      for (std::uint32_t i = 0; i < count && x < width; ++i) emit(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      // A delta may leave the image: emit then drops pixels beyond the width, and a row beyond the
      // height ends the loop.
      x += in.u8(at);
      row += in.u8(at + 1);
      at += 2;
    } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
      // Five 4-bit pixels take 3 bytes plus one of padding, so the position moves by 4. The run is
      // read to its end even past the right edge, keeping the next code aligned.
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      in.need(at, bytes);
      for (std::uint32_t i = 0; i < value; ++i) {
        const std::uint32_t byte = in.data[at + (four ? i / 2 : i)];
        emit(four ? (i % 2 ? byte & 0x0F : byte >> 4) : byte);
      }
      at += bytes + (bytes & 1);
    }
  }
}

}  // namespace

// Validates before it allocates: header, dimensions and the size check come first, then the
// pairing of compression and depth. Later steps rely on that pairing, for example when shifting by
// the bit depth.
Image decode_bmp(std::span<const std::uint8_t> data) {
  const Bytes in{data};
  if (data.size() < 2 || data[0] != 'B' || data[1] != 'M') fail("not a BMP file");
  const Header h = read_header(in);
  if (h.width <= 0 || h.height == 0) fail("invalid dimensions");
  const std::int64_t height = h.height < 0 ? -h.height : h.height;
  check_image_size(static_cast<std::uint64_t>(h.width), static_cast<std::uint64_t>(height));

  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  switch (h.compression) {
    case kRgb:
      if (h.bits != 1 && h.bits != 2 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) {
        fail("unsupported bit depth " + std::to_string(h.bits));
      }
      break;
    case kRle8:
      if (h.bits != 8) fail("RLE8 needs 8 bits per pixel");
      break;
    case kRle4:
      if (h.bits != 4) fail("RLE4 needs 4 bits per pixel");
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (h.bits != 16 && h.bits != 32) fail("bit fields need 16 or 32 bits per pixel");
      break;
    default:
      fail("unsupported compression " + std::to_string(h.compression));
  }
  // decode_rle places rows from the bottom up only.
  if (rle && h.height < 0) fail("run-length data cannot be stored top-down");

  const bool masked = h.compression == kBitFields || h.compression == kAlphaBitFields;
  // A file whose alpha mask is zero gets three channels, so its unused bits never turn into
  // transparency.
  const bool alpha = masked && h.masks[3] != 0;
  const Palette palette = read_palette(in, h);
  Image image(static_cast<std::uint32_t>(h.width), static_cast<std::uint32_t>(height), alpha ? 4 : 3);
  if (rle) {
    decode_rle(in, h, palette, image);
  } else {
    decode_uncompressed(in, h, palette, image);
  }
  return image;
}

}  // namespace albora::intake

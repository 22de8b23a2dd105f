/*
 * Builds small HEIF and DNG files in memory and alters finished ones byte by byte. HEIF files come
 * out of libheif's encoder; extra properties or false sizes are then patched in by walking the box
 * tree, which means that box sizes, item offsets and property associations have to stay consistent
 * with each other. DNG files are written by hand: tag entries are collected, laid out as TIFF
 * directories, and followed by the mosaic and an optional JPEG. Unexpected layouts and libheif
 * errors end in exceptions, so a broken fixture is not mistaken for a result of the code under
 * test.
 */
#include "camera_fixtures.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <libheif/heif.h>

namespace albora::intake::test {

namespace {

void heif_check(heif_error error) {
  if (error.code != heif_error_Ok) throw std::runtime_error(std::string("fixture: libheif: ") + error.message);
}

// The write callback for heif_context_write: userdata is the FileBytes that make_heif passes in.
// Appending makes the result independent of how many pieces the file arrives in.
heif_error heif_append(heif_context*, const void* data, size_t size, void* userdata) {
  auto* out = static_cast<FileBytes*>(userdata);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

}  // namespace

FileBytes make_heif(const Image& rgb, const HeifOptions& options) {
  // Each raw handle below goes into a unique_ptr right after the call that fills it, so a throwing
  // heif_check leaks nothing. Destruction runs in reverse order, which frees the context last,
  // after the handle, image and encoder.
  std::unique_ptr<heif_context, void (*)(heif_context*)> ctx(heif_context_alloc(), heif_context_free);
  heif_encoder* encoder_raw = nullptr;
  heif_check(heif_context_get_encoder_for_format(ctx.get(), options.avif ? heif_compression_AV1 : heif_compression_HEVC,
                                                 &encoder_raw));
  std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> encoder(encoder_raw, heif_encoder_release);
  heif_check(heif_encoder_set_lossy_quality(encoder.get(), options.quality));

  heif_image* image_raw = nullptr;
  heif_check(heif_image_create(static_cast<int>(rgb.width()), static_cast<int>(rgb.height()), heif_colorspace_RGB,
                               heif_chroma_interleaved_RGB, &image_raw));
  std::unique_ptr<heif_image, void (*)(const heif_image*)> image(image_raw, heif_image_release);
  heif_check(heif_image_add_plane(image.get(), heif_channel_interleaved, static_cast<int>(rgb.width()),
                                  static_cast<int>(rgb.height()), 8));
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
  // Copied row by row because libheif may pad its rows, making stride larger than width * 3. The
  // source must have three channels.
  for (std::uint32_t y = 0; y < rgb.height(); ++y) std::memcpy(plane + y * stride, rgb.row(y), rgb.width() * 3);
  if (!options.icc.empty()) {
    heif_check(heif_image_set_raw_color_profile(image.get(), "prof", options.icc.data(), options.icc.size()));
  }

  heif_image_handle* handle_raw = nullptr;
  heif_check(heif_context_encode_image(ctx.get(), image.get(), encoder.get(), nullptr, &handle_raw));
  std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(handle_raw, heif_image_handle_release);
  if (options.thumbnail > 0) {
    heif_image_handle* thumb = nullptr;
    heif_check(heif_context_encode_thumbnail(ctx.get(), image.get(), handle.get(), encoder.get(), nullptr,
                                             static_cast<int>(options.thumbnail), &thumb));
    // The thumbnail is already part of the context; only the handle is given back here, and it may
    // be null when no thumbnail was made.
    if (thumb) heif_image_handle_release(thumb);
  }
  if (options.exif_orientation != 0) {
    // The Exif item: a 4-byte offset to the TIFF header (0), then the TIFF structure.
    FileBytes exif = {0, 0, 0, 0};
    const FileBytes tiff = exif_block(options.exif_orientation);
    exif.insert(exif.end(), tiff.begin(), tiff.end());
    heif_check(heif_context_add_exif_metadata(ctx.get(), handle.get(), exif.data(), static_cast<int>(exif.size())));
  }
  FileBytes out;
  heif_writer writer{1, heif_append};
  heif_check(heif_context_write(ctx.get(), &writer, &out));
  return out;
}

namespace {

std::uint32_t be32(const FileBytes& b, std::size_t at) {
  // The first byte is widened before the shift because a value of 128 or more shifted by 24 would
  // not fit a signed int. The at() calls throw when a read runs past the end.
  return (std::uint32_t{b.at(at)} << 24) | (b.at(at + 1) << 16) | (b.at(at + 2) << 8) | b.at(at + 3);
}
void put_be32(FileBytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
// Reads n bytes, most significant first. With n = 0 it returns 0, which is what the item location
// table needs for fields it declares as absent.
std::uint64_t be_n(const FileBytes& b, std::size_t at, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b.at(at + i);
  return v;
}
void put_be_n(FileBytes& b, std::size_t at, int n, std::uint64_t v) {
  // The highest byte goes first: n = 2 and v = 0x0123 write 0x01, then 0x23. Bits that do not fit
  // into n bytes are dropped.
  for (int i = 0; i < n; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * (n - 1 - i)));
}

// Positions into the file's bytes, not a copy of them. They go stale as soon as bytes are inserted
// before them.
struct Box {
  std::size_t at = 0, size = 0, body = 0;  // body: after the 8-byte header
  std::string type;
};

// The boxes between [from, to); the fixtures' files only use 32-bit box sizes.
std::vector<Box> boxes(const FileBytes& b, std::size_t from, std::size_t to) {
  std::vector<Box> out;
  while (from + 8 <= to) {
    const std::size_t size = be32(b, from);
    // Sizes 0 (to the end of the file) and 1 (a 64-bit size follows) are refused here along with
    // damaged ones. The lower limit of 8 also guarantees that the loop advances.
    if (size < 8 || from + size > to) throw std::runtime_error("fixture: unexpected box layout");
    out.push_back({from, size, from + 8, std::string(reinterpret_cast<const char*>(&b[from + 4]), 4)});
    from += size;
  }
  return out;
}

// Returns a reference into the list. Callers pass temporary lists, so the result has to be copied
// into a Box within the same statement; binding it to a reference would leave it dangling.
const Box& find_box(const std::vector<Box>& list, const std::string& type) {
  for (const Box& box : list) {
    if (box.type == type) return box;
  }
  throw std::runtime_error("fixture: no " + type + " box");
}

}  // namespace

// Works in two phases: first everything is located and patched in place on the old layout, then
// the new bytes are inserted. Inserting earlier would invalidate the positions gathered from the
// box walk.
FileBytes heif_with_property(const FileBytes& file, const std::string& type, std::uint8_t value) {
  FileBytes b = file;
  const Box meta = find_box(boxes(b, 0, b.size()), "meta");
  // The meta box has 4 bytes of version and flags before its children, hence the + 4; iprp and
  // ipco below have none.
  const auto meta_children = boxes(b, meta.body + 4, meta.at + meta.size);
  const Box pitm = find_box(meta_children, "pitm");
  // Version 0 of pitm stores a 16-bit item number, later versions a 32-bit one.
  const std::uint32_t primary = b[pitm.body] == 0 ? static_cast<std::uint32_t>(be_n(b, pitm.body + 4, 2))
                                                  : be32(b, pitm.body + 4);
  const Box iprp = find_box(meta_children, "iprp");
  const auto iprp_children = boxes(b, iprp.body, iprp.at + iprp.size);
  const Box ipco = find_box(iprp_children, "ipco");
  const Box ipma = find_box(iprp_children, "ipma");
  // Associations count properties from 1, so with four boxes present the appended one is number 5.
  // Adding it at the end leaves the existing numbers valid.
  const std::size_t property_index = boxes(b, ipco.body, ipco.at + ipco.size).size() + 1;
  constexpr std::size_t kGrowth = 9 + 1;  // the property box and one association byte
  const std::size_t meta_end = meta.at + meta.size;

  // Item data stored behind the metadata (construction method 0) moves by kGrowth.
  const Box iloc = find_box(meta_children, "iloc");
  const int version = b[iloc.body];
  std::size_t p = iloc.body + 4;
  // The field widths are packed as half bytes: 0x44 0x00 means 4-byte offsets, 4-byte lengths and
  // no base offset. The index width exists only from version 1 on.
  const int offset_size = b[p] >> 4, length_size = b[p] & 15, base_size = b[p + 1] >> 4;
  const int index_size = version >= 1 ? (b[p + 1] & 15) : 0;
  p += 2;
  const std::uint32_t items = version < 2 ? static_cast<std::uint32_t>(be_n(b, p, 2)) : be32(b, p);
  p += version < 2 ? 2 : 4;
  for (std::uint32_t i = 0; i < items; ++i) {
    p += version < 2 ? 2 : 4;
    int method = 0;
    if (version >= 1) {
      // The method sits in the low 4 bits of a 16-bit field, so it is read from the second byte.
      method = b[p + 1] & 15;
      p += 2;
    }
    p += 2;  // data reference index
    const std::size_t base_at = p;
    const std::uint64_t base = be_n(b, p, base_size);
    p += base_size;
    const std::uint64_t extents = be_n(b, p, 2);
    p += 2;
    bool base_moved = false;
    // An extent's position is base + offset, so only one of the two may grow. With no base,
    // metadata ending at 400 and an offset of 500, the offset becomes 510; when the base itself
    // moves, the offsets stay as they are.
    if (method == 0 && base_size > 0 && base >= meta_end) {
      put_be_n(b, base_at, base_size, base + kGrowth);
      base_moved = true;
    }
    for (std::uint64_t e = 0; e < extents; ++e) {
      p += index_size;
      const std::uint64_t offset = be_n(b, p, offset_size);
      if (method == 0 && !base_moved && base + offset >= meta_end) put_be_n(b, p, offset_size, offset + kGrowth);
      p += offset_size + length_size;
    }
  }

  // The association byte goes after the primary item's last association.
  const int ipma_version = b[ipma.body];
  // Bit 0 of the flags selects two-byte associations. Only the one-byte form is handled, which has
  // 7 bits for the property number, hence the limit of 127.
  const bool wide = (b[ipma.body + 3] & 1) != 0;
  if (wide || property_index > 127) throw std::runtime_error("fixture: unexpected ipma form");
  std::size_t q = ipma.body + 4;
  const std::uint32_t entries = be32(b, q);
  q += 4;
  std::size_t association_at = 0, count_at = 0;
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint32_t item = ipma_version < 1 ? static_cast<std::uint32_t>(be_n(b, q, 2)) : be32(b, q);
    q += ipma_version < 1 ? 2 : 4;
    const int count = b[q];
    if (item == primary) {
      count_at = q;
      // An entry is the item number, a count byte and then that many association bytes, so this is
      // the position just past the last one. Transformations apply in the order listed, which puts
      // the new one after those already there.
      association_at = q + 1 + count;
    }
    q += 1 + count;
  }
  if (count_at == 0) throw std::runtime_error("fixture: the primary item has no properties");
  b[count_at] += 1;

  // Each enclosing box grows by what lands inside it: meta and iprp hold both insertions (10
  // bytes), ipco the property box (9), ipma the association (1).
  put_be32(b, meta.at, be32(b, meta.at) + kGrowth);
  put_be32(b, iprp.at, be32(b, iprp.at) + kGrowth);
  put_be32(b, ipco.at, be32(b, ipco.at) + 9);
  put_be32(b, ipma.at, be32(b, ipma.at) + 1);
  const FileBytes property = {0, 0, 0, 9, static_cast<std::uint8_t>(type[0]), static_cast<std::uint8_t>(type[1]),
                              static_cast<std::uint8_t>(type[2]), static_cast<std::uint8_t>(type[3]), value};
  // The top bit marks the property as essential, the rest is its number: property 5 gives 0x85.
  const std::uint8_t association = static_cast<std::uint8_t>(0x80 | property_index);
  // Insert the later position first so that the earlier one stays valid.
  const std::size_t ipco_end = ipco.at + ipco.size;
  if (association_at > ipco_end) {
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(association_at), association);
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(ipco_end), property.begin(), property.end());
  } else {
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(ipco_end), property.begin(), property.end());
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(association_at), association);
  }
  return b;
}

FileBytes heif_with_stored_size(const FileBytes& file, std::uint32_t width, std::uint32_t height) {
  FileBytes b = file;
  const Box meta = find_box(boxes(b, 0, b.size()), "meta");
  const Box iprp = find_box(boxes(b, meta.body + 4, meta.at + meta.size), "iprp");
  const Box ipco = find_box(boxes(b, iprp.body, iprp.at + iprp.size), "ipco");
  // An ispe body is 4 bytes of version and flags, then width and height. Overwriting them keeps
  // the file's length, so no offset needs correcting, and the coded pictures keep their real size.
  for (const Box& box : boxes(b, ipco.body, ipco.at + ipco.size)) {
    if (box.type != "ispe") continue;
    put_be32(b, box.body + 4, width);
    put_be32(b, box.body + 8, height);
  }
  return b;
}

namespace {

// A little-endian TIFF directory under construction: entries sorted by tag when written.
struct IfdEntry {
  // The count is in values, not bytes, and value already holds the little-endian bytes as they go
  // into the file.
  std::uint16_t tag, type;
  std::uint32_t count;
  FileBytes value;
};

void put_le(FileBytes& b, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

IfdEntry shorts(std::uint16_t tag, std::initializer_list<std::uint16_t> values) {
  IfdEntry e{tag, 3, static_cast<std::uint32_t>(values.size()), {}};
  for (auto v : values) put_le(e.value, v, 2);
  return e;
}
IfdEntry longs(std::uint16_t tag, std::initializer_list<std::uint32_t> values) {
  IfdEntry e{tag, 4, static_cast<std::uint32_t>(values.size()), {}};
  for (auto v : values) put_le(e.value, v, 4);
  return e;
}
IfdEntry bytes(std::uint16_t tag, std::initializer_list<std::uint8_t> values) {
  return {tag, 1, static_cast<std::uint32_t>(values.size()), FileBytes(values)};
}
IfdEntry ascii(std::uint16_t tag, const std::string& text) {
  // The count includes the closing zero byte: "Fixture" counts 8.
  IfdEntry e{tag, 2, static_cast<std::uint32_t>(text.size() + 1), FileBytes(text.begin(), text.end())};
  e.value.push_back(0);
  return e;
}
// The caller picks the type because signed (10) and unsigned (5) rationals share this layout;
// negative numerators are stored in two's complement.
IfdEntry rationals(std::uint16_t tag, std::uint16_t type, std::initializer_list<std::pair<std::int32_t, std::int32_t>> values) {
  IfdEntry e{tag, type, static_cast<std::uint32_t>(values.size()), {}};
  for (auto [n, d] : values) {
    put_le(e.value, static_cast<std::uint32_t>(n), 4);
    put_le(e.value, static_cast<std::uint32_t>(d), 4);
  }
  return e;
}

// Appends the directory (and its out-of-line values) to the file; returns its offset.
std::uint32_t write_ifd(FileBytes& file, std::vector<IfdEntry> entries) {
  // TIFF wants the tags of a directory in ascending order. This is what lets make_dng append the
  // camera tags to either list without caring where they belong.
  std::sort(entries.begin(), entries.end(), [](const IfdEntry& a, const IfdEntry& b) { return a.tag < b.tag; });
  // TIFF directories start at even offsets; the padding has to come before the position is taken.
  if (file.size() % 2) file.push_back(0);
  const std::uint32_t at = static_cast<std::uint32_t>(file.size());
  // Values too long for an entry follow the directory: 2 bytes of count, 12 per entry and 4 for
  // the next directory's offset. Fourteen entries at offset 8 put them at 182.
  std::uint32_t data_at = at + 2 + static_cast<std::uint32_t>(entries.size()) * 12 + 4;
  put_le(file, entries.size(), 2);
  FileBytes data;
  for (const IfdEntry& e : entries) {
    put_le(file, e.tag, 2);
    put_le(file, e.type, 2);
    put_le(file, e.count, 4);
    // Up to 4 bytes sit in the entry itself, padded with zeros; longer values leave their offset
    // there instead. Two shorts stay inline, three (6 bytes) move out.
    if (e.value.size() <= 4) {
      FileBytes inline_value = e.value;
      inline_value.resize(4, 0);
      file.insert(file.end(), inline_value.begin(), inline_value.end());
    } else {
      put_le(file, data_at + data.size(), 4);
      data.insert(data.end(), e.value.begin(), e.value.end());
      if (data.size() % 2) data.push_back(0);
    }
  }
  // A next-directory offset of 0 ends the chain; the raw directory is reached through tag 330
  // instead.
  put_le(file, 0, 4);
  file.insert(file.end(), data.begin(), data.end());
  return at;
}

}  // namespace

FileBytes make_dng(const Image& rgb, const DngOptions& options) {
  const std::uint32_t w = rgb.width(), h = rgb.height();
  // The mosaic: R G / G B, 12-bit samples in 16-bit words.
  FileBytes mosaic;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const int channel = (y % 2 == 0) ? (x % 2 == 0 ? 0 : 1) : (x % 2 == 0 ? 1 : 2);
      // Multiplying before dividing keeps the full range: 255 becomes 4095, the white level stated
      // in tag 50717, and 128 becomes 2055.
      put_le(mosaic, rgb.row(y)[x * 3 + channel] * 4095u / 255u, 2);
    }
  }
  // Switching the preview off wins over supplied preview bytes.
  const FileBytes jpeg = !options.preview ? FileBytes{} : options.preview_jpeg.empty() ? make_jpeg(rgb) : options.preview_jpeg;

  // As cameras write them: the directories first, then the picture data. The directories'
  // sizes do not depend on the offsets they hold, so a first pass with zeros places the data.
  const auto assemble = [&](std::uint32_t raw_ifd_at, std::uint32_t mosaic_at, std::uint32_t jpeg_at,
                            std::uint32_t& raw_ifd_out, std::uint32_t& data_out) {
    // The header names offset 8 as the first directory, so the first write_ifd call must follow it
    // directly.
    FileBytes file = {'I', 'I', 42, 0, 8, 0, 0, 0};
    // Only tags 256 and 257 take the stated size; the strip's rows and byte count keep describing
    // the real mosaic.
    std::vector<IfdEntry> raw = {
        longs(254, {0}), longs(256, {options.stated_width ? options.stated_width : w}),
        longs(257, {options.stated_height ? options.stated_height : h}), shorts(258, {16}), shorts(259, {1}),
        shorts(262, {32803}), longs(273, {mosaic_at}), shorts(277, {1}), longs(278, {h}),
        longs(279, {static_cast<std::uint32_t>(mosaic.size())}), shorts(284, {1}), shorts(33421, {2, 2}),
        bytes(33422, {0, 1, 1, 2}), longs(50717, {4095}),
    };
    std::vector<IfdEntry> camera = {
        ascii(271, "Albora"), ascii(272, "Fixture"), shorts(274, {options.orientation}), bytes(50706, {1, 4, 0, 0}),
        bytes(50707, {1, 1, 0, 0}), ascii(50708, "Albora Fixture"),
        // XYZ to camera: the camera sees linear sRGB.
        rationals(50721, 10, {{32406, 10000}, {-15372, 10000}, {-4986, 10000}, {-9689, 10000}, {18758, 10000},
                              {415, 10000}, {557, 10000}, {-2040, 10000}, {10570, 10000}}),
        shorts(50778, {21}), rationals(50728, 5, {{1, 1}, {1, 1}, {1, 1}}),
    };
    if (options.preview) {
      std::vector<IfdEntry> preview = {
          longs(254, {1}), longs(256, {w}), longs(257, {h}), shorts(258, {8, 8, 8}), shorts(259, {7}),
          shorts(262, {6}), longs(273, {jpeg_at}), shorts(277, {3}), longs(278, {h}),
          longs(279, {static_cast<std::uint32_t>(jpeg.size())}), shorts(284, {1}), longs(330, {raw_ifd_at}),
      };
      // The camera tags belong in the first directory of the file: the preview's when there is
      // one, otherwise the raw one.
      preview.insert(preview.end(), camera.begin(), camera.end());
      write_ifd(file, preview);
      raw_ifd_out = write_ifd(file, raw);
    } else {
      raw.insert(raw.end(), camera.begin(), camera.end());
      raw_ifd_out = write_ifd(file, raw);
    }
    if (file.size() % 2) file.push_back(0);
    data_out = static_cast<std::uint32_t>(file.size());
    return file;
  };
  std::uint32_t raw_ifd_at = 0, data_at = 0;
  assemble(0, 0, 0, raw_ifd_at, data_at);
  const std::uint32_t mosaic_at = data_at, jpeg_at = data_at + static_cast<std::uint32_t>(mosaic.size());
  // The second pass yields the same layout with real offsets. raw_ifd_at is both input and output
  // here, which works because the input is passed by value. The data must then be appended in the
  // order assumed above, mosaic before JPEG.
  FileBytes file = assemble(raw_ifd_at, mosaic_at, jpeg_at, raw_ifd_at, data_at);
  file.insert(file.end(), mosaic.begin(), mosaic.end());
  file.insert(file.end(), jpeg.begin(), jpeg.end());
  return file;
}

// The length is rounded down: half of 101 bytes is 50. The fraction must lie between 0 and 1, as a
// larger one would run past the end.
FileBytes truncated(const FileBytes& file, double fraction) {
  return FileBytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() * fraction));
}

}  // namespace albora::intake::test

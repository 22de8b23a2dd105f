/*
 * Builds photo files in memory that carry a colour statement, so tests can feed readers exact and
 * deliberately odd input. JPEG and PNG files are made by splicing bytes into an existing file at a
 * fixed offset, TIFF and EXIF blocks are written field by field with the small endian writers, and
 * WebP goes through libwebp's mux. Profile bytes are copied in without being judged, so fake or
 * broken ones work as well as real ones. Real profiles are either generated with lcms2 or read
 * from the system's ICC directory. The JPEG and PNG inputs must be well formed, since the splice
 * points are not searched for.
 */
#include "colour_fixtures.hpp"

#include <cstring>
#include <stdexcept>

#include <lcms2.h>
#include <webp/mux.h>
#include <zlib.h>

namespace albora::intake::test {

namespace {

// The casts keep the low eight bits, so anything above 16 bits in `v` is dropped: 0x8769 is
// written as 87 69.
void put_be16(FileBytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void put_be32(FileBytes& out, std::uint32_t v) {
  put_be16(out, v >> 16);
  put_be16(out, v & 0xFFFF);
}
void put_le16(FileBytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_le32(FileBytes& out, std::uint32_t v) {
  put_le16(out, v & 0xFFFF);
  put_le16(out, v >> 16);
}

}  // namespace

FileBytes with_jpeg_profile(const FileBytes& jpeg, Profile profile, std::size_t chunk, std::vector<int> order,
                            int count) {
  // Rounds up: 200000 bytes in chunks of 65519 make 4 segments. An empty profile makes none, and
  // the JPEG comes back unchanged.
  const std::size_t chunks = (profile.size() + chunk - 1) / chunk;
  if (order.empty()) {
    for (std::size_t i = 1; i <= chunks; ++i) order.push_back(static_cast<int>(i));
  }
  FileBytes out(jpeg.begin(), jpeg.begin() + 2);  // SOI
  for (const int sequence : order) {
    // Sequence numbers start at 1, and the data follows the number, not the position in `order`.
    // With 200000 bytes and the default chunk, segment 4 starts at 196557 and holds the remaining
    // 3443 bytes.
    const std::size_t start = (static_cast<std::size_t>(sequence) - 1) * chunk;
    const std::size_t length = std::min(chunk, profile.size() - std::min(start, profile.size()));
    out.push_back(0xFF);
    out.push_back(0xE2);
    // The length field counts itself (2), the signature, sequence and count (12 + 1 + 1) and the
    // data, but not the FF E2 marker. The default chunk of 65519 gives 65535, the most that 16
    // bits can hold.
    put_be16(out, static_cast<std::uint32_t>(2 + 14 + length));
    const char signature[] = "ICC_PROFILE";
    // sizeof includes the terminating NUL, which is part of the 12-byte signature.
    out.insert(out.end(), signature, signature + sizeof signature);
    out.push_back(static_cast<std::uint8_t>(sequence));
    out.push_back(static_cast<std::uint8_t>(count ? count : static_cast<int>(chunks)));
    out.insert(out.end(), profile.begin() + static_cast<std::ptrdiff_t>(start),
               profile.begin() + static_cast<std::ptrdiff_t>(start + length));
  }
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

FileBytes with_png_chunk(const FileBytes& png, const char type[4], Profile data) {
  // The 8-byte PNG signature, then IHDR: 12 bytes of length, type and CRC around 13 bytes of data,
  // 33 in all. Since each call inserts here, the chunk added last ends up first in the file.
  constexpr std::size_t kAfterIhdr = 8 + 12 + 13;
  FileBytes chunk;
  put_be32(chunk, static_cast<std::uint32_t>(data.size()));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  // A PNG CRC covers the type and the data but not the length, so the first four bytes are
  // skipped.
  const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
  put_be32(chunk, static_cast<std::uint32_t>(crc));
  FileBytes out(png.begin(), png.begin() + kAfterIhdr);
  out.insert(out.end(), chunk.begin(), chunk.end());
  out.insert(out.end(), png.begin() + kAfterIhdr, png.end());
  return out;
}

FileBytes iccp_payload(Profile profile) {
  FileBytes out = {'i', 'c', 'c', 0, 0};
  // `length` goes in as the worst-case buffer size and comes back from compress() as the real one,
  // so only that many bytes are appended.
  uLongf length = compressBound(static_cast<uLong>(profile.size()));
  FileBytes compressed(length);
  if (compress(compressed.data(), &length, profile.data(), static_cast<uLong>(profile.size())) != Z_OK) {
    throw std::runtime_error("zlib compress failed");
  }
  out.insert(out.end(), compressed.begin(), compressed.begin() + static_cast<std::ptrdiff_t>(length));
  return out;
}

FileBytes make_tiff_with_profile(const Image& rgb, Profile profile) {
  // Header, pixels, the bits-per-sample triple, the profile, then IFD0.
  FileBytes out;
  out.reserve(8 + rgb.size_bytes() + 6 + profile.size() + 2 + 2 + 12 * 11 + 4);
  const std::uint8_t header[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};
  out.insert(out.end(), header, header + 8);
  const std::uint32_t pixels_at = 8;
  out.insert(out.end(), rgb.data(), rgb.data() + rgb.size_bytes());
  const std::uint32_t bits_at = static_cast<std::uint32_t>(out.size());
  for (int i = 0; i < 3; ++i) put_le16(out, 8);
  const std::uint32_t profile_at = static_cast<std::uint32_t>(out.size());
  out.insert(out.end(), profile.begin(), profile.end());
  // An IFD has to begin on an even offset, so an odd-sized profile needs a pad byte.
  if (out.size() & 1) out.push_back(0);
  const std::uint32_t ifd_at = static_cast<std::uint32_t>(out.size());
  // The header was written with a zero offset because the IFD's position is known only now. The
  // raw copy agrees with the "II" mark only when the host is little-endian.
  std::memcpy(&out[4], &ifd_at, 4);  // little-endian host
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
  };
  // TIFF wants entries in ascending tag order, and 34675 is the highest, so the profile can simply
  // be appended. A value that fits four bytes sits in the entry itself; the three 16-bit sample
  // sizes need six, so that entry holds an offset.
  std::vector<Entry> entries = {
      {256, 4, 1, rgb.width()},
      {257, 4, 1, rgb.height()},
      {258, 3, 3, bits_at},
      {259, 3, 1, 1},
      {262, 3, 1, 2},
      {273, 4, 1, pixels_at},
      {277, 3, 1, 3},
      {278, 4, 1, rgb.height()},
      {279, 4, 1, static_cast<std::uint32_t>(rgb.size_bytes())},
      {284, 3, 1, 1},
  };
  if (!profile.empty()) entries.push_back({34675, 7, static_cast<std::uint32_t>(profile.size()), profile_at});
  put_le16(out, static_cast<std::uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    put_le16(out, e.tag);
    put_le16(out, e.type);
    put_le32(out, e.count);
    put_le32(out, e.value);
  }
  put_le32(out, 0);
  return out;
}

FileBytes make_webp_with_profile(const Image& image, Profile profile) {
  const FileBytes simple = make_webp(image);
  const WebPData bitstream{simple.data(), simple.size()};
  WebPMux* mux = WebPMuxCreate(&bitstream, 1);
  const WebPData icc{profile.data(), profile.size()};
  WebPMuxSetChunk(mux, "ICCP", &icc, 1);
  WebPData assembled;
  WebPMuxAssemble(mux, &assembled);
  // The assembled buffer belongs to libwebp, so it has to be copied before WebPDataClear frees it.
  FileBytes out(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return out;
}

FileBytes exif_colour_block(std::uint16_t colour_space, const std::string& interop, bool big_endian) {
  FileBytes out;
  auto u16 = [&](std::uint32_t v) { big_endian ? put_be16(out, v) : put_le16(out, v); };
  auto u32 = [&](std::uint32_t v) { big_endian ? put_be32(out, v) : put_le32(out, v); };
  out.push_back(big_endian ? 'M' : 'I');
  out.push_back(big_endian ? 'M' : 'I');
  u16(42);
  u32(8);
  // IFD0 at 8: one entry, the EXIF IFD pointer -> 26
  u16(1);
  // IFD0 starts at 8 and takes 2 + 12 + 4 = 18 bytes, which puts the next IFD at 26. That one has
  // two entries, 2 + 24 + 4 = 30 bytes, which gives 56. Adding an entry moves these offsets.
  u16(0x8769), u16(4), u32(1), u32(26);
  u32(0);
  // EXIF IFD at 26: ColorSpace, interoperability pointer -> 56
  u16(2);
  // A 16-bit value sits in the first two bytes of the four-byte field in either byte order, so it
  // is written as two halves; one 32-bit write would misplace it in big-endian blocks.
  u16(0xA001), u16(3), u32(1), u16(colour_space), u16(0);
  u16(0xA005), u16(4), u32(1), u32(56);
  u32(0);
  // Interoperability IFD at 56: the index, four ASCII bytes in the entry
  u16(1);
  u16(0x0001), u16(2), u32(4);
  for (std::size_t i = 0; i < 4; ++i) out.push_back(i < interop.size() ? static_cast<std::uint8_t>(interop[i]) : 0);
  u32(0);
  return out;
}

FileBytes display_p3_profile() {
  const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
  // lcms2 parametric type 4: (a*x + b)^g from d upwards and c*x below it, in the order g, a, b, c,
  // d.
  const double parameters[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, parameters);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
  cmsMLU* description = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(description, "en", "US", "Display P3");
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
  cmsMLUfree(description);
  cmsUInt32Number size = 0;
  // The first call, without a buffer, only reports the size; the second fills the buffer.
  cmsSaveProfileToMem(profile, nullptr, &size);
  FileBytes bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  // All three channels share one curve, so it is freed once.
  cmsFreeToneCurve(curve);
  return bytes;
}

FileBytes installed_profile(const std::string& name) { return read_file("/usr/share/color/icc/" + name); }

}  // namespace albora::intake::test

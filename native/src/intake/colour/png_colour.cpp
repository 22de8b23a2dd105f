// The colour statement of a PNG file: iCCP (a zlib-compressed profile), else sRGB, else gAMA
// together with cHRM (taken as sRGB: cameras and editors write them beside sRGB values), else
// the EXIF colour space of an eXIf chunk. All of them precede the image data.
#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "intake/colour/embedded_profile.hpp"
#include "intake/decoders/exif_orientation.hpp"

namespace albora::intake {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Inflates at most kMaxProfileBytes; anything larger, truncated or corrupt is malformed.
SourceColour inflate_profile(Bytes compressed) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return {EmbeddedColour::Malformed, {}};
  std::vector<std::uint8_t> out;
  std::uint8_t buffer[16384];
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = buffer;
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = sizeof buffer - stream.avail_out;
    if (out.size() + produced > kMaxProfileBytes) {
      status = Z_MEM_ERROR;
      break;
    }
    out.insert(out.end(), buffer, buffer + produced);
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // the input ended early
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END || out.empty()) return {EmbeddedColour::Malformed, {}};
  return {EmbeddedColour::Profile, std::move(out)};
}

SourceColour iccp(Bytes chunk) {
  // keyword (1 to 79 bytes), a zero, compression method 0, then the zlib stream
  const auto* zero = static_cast<const std::uint8_t*>(std::memchr(chunk.data(), 0, std::min<std::size_t>(chunk.size(), 80)));
  if (zero == nullptr) return {EmbeddedColour::Malformed, {}};
  const std::size_t method_at = static_cast<std::size_t>(zero - chunk.data()) + 1;
  if (method_at == 1 || method_at >= chunk.size() || chunk[method_at] != 0) return {EmbeddedColour::Malformed, {}};
  return inflate_profile(chunk.subspan(method_at + 1));
}

}  // namespace

SourceColour colour_in_png(Bytes file) {
  bool srgb = false, gamma = false, chromaticities = false;
  std::size_t pos = 8;  // after the signature
  while (pos + 12 <= file.size()) {
    const std::size_t length = be32(&file[pos]);
    if (length > file.size() - pos - 12) break;
    const std::uint8_t* type = &file[pos + 4];
    const Bytes data = file.subspan(pos + 8, length);
    if (std::memcmp(type, "iCCP", 4) == 0) return iccp(data);
    if (std::memcmp(type, "sRGB", 4) == 0) srgb = true;
    if (std::memcmp(type, "gAMA", 4) == 0) gamma = true;
    if (std::memcmp(type, "cHRM", 4) == 0) chromaticities = true;
    if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) break;
    pos += 12 + length;
  }
  if (srgb || (gamma && chromaticities)) return {EmbeddedColour::Srgb, {}};
  // eXIf may follow the image data; the orientation reader already walks every chunk.
  const Bytes exif = find_exif_block(file);
  if (!exif.empty() && exif_says_adobe_rgb(exif)) return {EmbeddedColour::AdobeRgbByExif, {}};
  return {};
}

}  // namespace albora::intake

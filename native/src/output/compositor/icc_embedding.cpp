/*
 * Splices a colour profile into an already encoded JPEG or PNG held in memory. Both functions
 * check the file's opening bytes, build the complete segments or chunk in a separate buffer and
 * insert it in one step at the end, so a file refused with a DecodeError is left as it was. An
 * empty profile changes nothing.
 */
#include "output/compositor/icc_embedding.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "intake/image.hpp"

namespace albora::output {
namespace {

// 65519 bytes: the 16-bit length field counts itself and the 14 bytes of name and numbering, but
// not the marker.
constexpr std::size_t kIccSegmentRoom = 65535 - 2 - 14;  // length field, "ICC_PROFILE\0", seq, count

void put_u16(std::vector<std::uint8_t>& out, std::size_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

void embed_icc_in_jpeg(std::vector<std::uint8_t>& jpeg, std::span<const std::uint8_t> profile) {
  if (profile.empty()) return;
  if (jpeg.size() < 4 || jpeg[0] != 0xff || jpeg[1] != 0xd8) throw intake::DecodeError("not a JPEG");
  // Rounds up: a profile of 70000 bytes needs 2 segments, of 65519 and 4481 bytes. The limit below
  // exists because the count is stored in a single byte.
  const std::size_t count = (profile.size() + kIccSegmentRoom - 1) / kIccSegmentRoom;
  if (count > 255) throw intake::DecodeError("colour profile too large for a JPEG");
  std::size_t at = 2;
  if (jpeg.size() >= at + 4 && jpeg[at] == 0xff && jpeg[at + 1] == 0xe0) {
    // The segment's length excludes its two marker bytes, hence the extra 2: an APP0 of length 16
    // moves the insertion point from 2 to 20.
    at += 2 + ((static_cast<std::size_t>(jpeg[at + 2]) << 8) | jpeg[at + 3]);
    if (at > jpeg.size()) throw intake::DecodeError("not a JPEG");
  }
  std::vector<std::uint8_t> segments;
  segments.reserve(profile.size() + count * 18);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t begin = k * kIccSegmentRoom;
    const std::size_t size = std::min(kIccSegmentRoom, profile.size() - begin);
    segments.push_back(0xff);
    segments.push_back(0xe2);
    put_u16(segments, size + 2 + 14);
    static constexpr char kName[] = "ICC_PROFILE";  // with its terminating zero
    segments.insert(segments.end(), kName, kName + sizeof kName);
    // Numbering starts at 1, and readers use it to join the pieces in order.
    segments.push_back(static_cast<std::uint8_t>(k + 1));
    segments.push_back(static_cast<std::uint8_t>(count));
    segments.insert(segments.end(), profile.begin() + begin, profile.begin() + begin + size);
  }
  jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(at), segments.begin(), segments.end());
}

void embed_icc_in_png(std::vector<std::uint8_t>& png, std::span<const std::uint8_t> profile) {
  if (profile.empty()) return;
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  constexpr std::size_t kAfterHeader = 8 + 4 + 4 + 13 + 4;
  if (png.size() < kAfterHeader || std::memcmp(png.data(), kSignature, 8) != 0 ||
      std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
    throw intake::DecodeError("not a PNG");
  }
  // Holds the buffer's capacity going into compress2 and the real compressed size coming out; the
  // sizes below rely on the latter.
  uLongf packed_size = compressBound(static_cast<uLong>(profile.size()));
  std::vector<std::uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, profile.data(), static_cast<uLong>(profile.size()), 9) != Z_OK) {
    throw intake::DecodeError("the colour profile could not be compressed");
  }
  std::vector<std::uint8_t> chunk;
  static constexpr char kHead[] = "iCCPICC profile";  // type, then the profile's name
  // Leaves out the four type bytes, as a PNG length covers data only: 11 for the name, its
  // terminator, the method byte, then the compressed profile.
  const std::size_t data_size = (sizeof kHead - 1 - 4) + 1 + 1 + packed_size;
  put_u32(chunk, static_cast<std::uint32_t>(data_size));
  chunk.insert(chunk.end(), kHead, kHead + sizeof kHead - 1);
  chunk.push_back(0);  // end of the name
  chunk.push_back(0);  // deflate
  chunk.insert(chunk.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed_size));
  // The CRC covers type and data but not the length, so it skips the first four bytes.
  put_u32(chunk, static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4))));
  png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());
}

}  // namespace albora::output

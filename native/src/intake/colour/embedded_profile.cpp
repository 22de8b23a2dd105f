/*
 * Finds out which colour space a photo file declares. read_source_colour picks a container reader
 * by the leading bytes, and each reader returns either profile bytes copied out of the file or a
 * kind without bytes. For JPEG and WebP, and in its own way for TIFF, the EXIF colour space is
 * consulted only when no profile was found, so a damaged profile is reported as Malformed and not
 * hidden by EXIF.
 */
#include "intake/colour/embedded_profile.hpp"

#include <algorithm>
#include <cstring>

#include "intake/colour/tiff_fields.hpp"
#include "intake/decoders/exif_orientation.hpp"
#include "intake/decoders/heif_decoder.hpp"
#include "intake/decoders/image_format.hpp"
#include "intake/decoders/jpeg_segments.hpp"

namespace albora::intake {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr char kIccSignature[] = "ICC_PROFILE";  // with its terminating zero: 12 bytes
// 12 + 2 = 14 bytes before the profile data of a segment starts.
constexpr std::size_t kIccHeader = sizeof kIccSignature + 2;  // signature, sequence number, count
constexpr std::uint32_t kIccProfileTag = 34675;

bool starts_with(Bytes data, const void* prefix, std::size_t n) {
  return data.size() >= n && std::memcmp(data.data(), prefix, n) == 0;
}

std::uint32_t le32(const std::uint8_t* p) {
  // Widening before the shift matters: a plain byte would be promoted to a signed int, and
  // shifting it by 24 could reach the sign bit.
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

SourceColour with_profile(std::vector<std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > kMaxProfileBytes) return {EmbeddedColour::Malformed, {}};
  return {EmbeddedColour::Profile, std::move(bytes)};
}

// No profile: the EXIF colour space has the last word.
SourceColour from_exif(Bytes file) {
  const Bytes block = find_exif_block(file);
  if (!block.empty() && exif_says_adobe_rgb(block)) return {EmbeddedColour::AdobeRgbByExif, {}};
  return {};
}

}  // namespace

SourceColour colour_in_jpeg(Bytes file) {
  // Each APP2 segment carries one chunk with its 1-based sequence number and the total count;
  // chunks are joined in sequence order.
  struct Chunk {
    std::uint8_t sequence;
    // A view into the file, so nothing is copied until all chunks have been checked.
    Bytes data;
  };
  std::vector<Chunk> chunks;
  // -1 until the first chunk states the total; every later chunk must state the same one.
  int count = -1;
  std::size_t total = 0;
  bool broken = false;
  // The profile comes before the scan; the chunks of whole segments up to there count.
  JpegSegments segments(file);
  while (const auto segment = segments.next()) {
    if (!segment->whole) break;
    const Bytes payload = segment->payload;
    if (segment->marker == 0xE2 && starts_with(payload, kIccSignature, sizeof kIccSignature)) {
      // Such a segment adds no chunk but still sets broken, which keeps the file from being
      // treated as having no profile below.
      if (payload.size() < kIccHeader) {
        broken = true;
      } else {
        const std::uint8_t sequence = payload[sizeof kIccSignature];
        const std::uint8_t of = payload[sizeof kIccSignature + 1];
        if (count < 0) count = of;
        if (of != count || sequence == 0 || sequence > of) broken = true;
        chunks.push_back({sequence, payload.subspan(kIccHeader)});
        total += payload.size() - kIccHeader;
        // Checked while collecting, before any memory is reserved for the joined profile.
        if (total > kMaxProfileBytes) broken = true;
      }
    }
  }
  if (chunks.empty() && !broken) return from_exif(file);
  // A missing chunk shows up here: two chunks that each state a count of 3 are malformed.
  if (broken || static_cast<int>(chunks.size()) != count) return {EmbeddedColour::Malformed, {}};
  std::stable_sort(chunks.begin(), chunks.end(), [](const Chunk& a, const Chunk& b) { return a.sequence < b.sequence; });
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    // The count alone does not prove a full set. Sequences 1, 2, 2 of 3 pass the check above, but
    // the third place needs 3 and holds 2.
    if (chunks[i].sequence != static_cast<std::size_t>(i + 1)) return {EmbeddedColour::Malformed, {}};  // a gap or a repeat
  }
  std::vector<std::uint8_t> profile;
  profile.reserve(total);
  for (const Chunk& c : chunks) profile.insert(profile.end(), c.data.begin(), c.data.end());
  return with_profile(std::move(profile));
}

SourceColour colour_in_tiff(Bytes file) {
  tiff::Reader reader(file);
  if (!reader.read_byte_order()) return {};
  const auto ifd0 = reader.first_ifd();
  if (!ifd0) return {};
  if (const auto field = tiff::find_field(reader, *ifd0, kIccProfileTag)) {
    // UNDEFINED by the standard; some writers use BYTE.
    if (field->type != 7 && field->type != 1) return {EmbeddedColour::Malformed, {}};
    if (field->value_size > kMaxProfileBytes) return {EmbeddedColour::Malformed, {}};
    const Bytes data = file.subspan(field->value_at, field->value_size);
    return with_profile({data.begin(), data.end()});
  }
  // A TIFF file is itself the structure the EXIF check expects, so it is passed whole, without a
  // search for a block.
  return exif_says_adobe_rgb(file) ? SourceColour{EmbeddedColour::AdobeRgbByExif, {}} : SourceColour{};
}

SourceColour colour_in_webp(Bytes file) {
  std::size_t pos = 12;  // after "RIFF" size "WEBP"
  while (pos + 8 <= file.size()) {
    const std::size_t length = le32(&file[pos + 4]);
    // The loop condition guarantees pos + 8 is within the file, so the subtraction cannot wrap. A
    // chunk that claims more than remains ends the walk, and EXIF decides.
    if (length > file.size() - pos - 8) break;
    if (std::memcmp(&file[pos], "ICCP", 4) == 0) {
      if (length > kMaxProfileBytes) return {EmbeddedColour::Malformed, {}};
      const Bytes data = file.subspan(pos + 8, length);
      return with_profile({data.begin(), data.end()});
    }
    // A chunk at 12 with length 5 takes 8 + 5 + 1 bytes, so the next one starts at 26.
    pos += 8 + length + (length & 1);  // chunks are padded to an even size
  }
  return from_exif(file);
}

SourceColour read_source_colour(Bytes file) {
  if (starts_with(file, "\xFF\xD8", 2)) return colour_in_jpeg(file);
  if (starts_with(file, "\x89PNG\r\n\x1A\n", 8)) return colour_in_png(file);
  if (starts_with(file, "RIFF", 4) && file.size() >= 12 && std::memcmp(&file[8], "WEBP", 4) == 0) {
    return colour_in_webp(file);
  }
  // The lengths are given explicitly because both signatures contain a zero byte, at which a
  // string function would stop.
  if (starts_with(file, "II*\0", 4) || starts_with(file, "MM\0*", 4)) return colour_in_tiff(file);
  // Phone photos keep their profile in the HEIF container's colour property; libheif reads it.
  const ImageFormat format = detect_image_format(file);
  if (format == ImageFormat::Heif || format == ImageFormat::Avif) {
    std::vector<std::uint8_t> profile = heif_icc_profile(file);
    // Empty means untagged here, whereas with_profile would call it malformed; that is why the
    // limit is checked separately.
    if (profile.empty()) return {};
    if (profile.size() > kMaxProfileBytes) return {EmbeddedColour::Malformed, {}};
    return {EmbeddedColour::Profile, std::move(profile)};
  }
  return {};
}

}  // namespace albora::intake

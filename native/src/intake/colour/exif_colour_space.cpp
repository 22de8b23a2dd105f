// EXIF marks an Adobe RGB photo without a profile by two fields (the DCF rule): ColorSpace
// 0xFFFF "uncalibrated" in the EXIF IFD and interoperability index "R03".
#include <cstring>

#include "intake/colour/embedded_profile.hpp"
#include "intake/colour/tiff_fields.hpp"

namespace albora::intake {

namespace {
constexpr std::uint32_t kExifIfdTag = 0x8769;
constexpr std::uint32_t kColorSpaceTag = 0xA001;
constexpr std::uint32_t kInteroperabilityIfdTag = 0xA005;
constexpr std::uint32_t kInteroperabilityIndexTag = 0x0001;
constexpr std::uint32_t kUncalibrated = 0xFFFF;
}  // namespace

// Walks from IFD0 to the EXIF IFD and from there to the interoperability IFD; a step that is
// absent ends in false. The block has to begin at its byte-order mark, since value offsets are
// counted from its start.
bool exif_says_adobe_rgb(std::span<const std::uint8_t> block) {
  tiff::Reader reader(block);
  if (!reader.read_byte_order()) return false;
  const auto ifd0 = reader.first_ifd();
  if (!ifd0) return false;
  const auto exif_pointer = tiff::find_field(reader, *ifd0, kExifIfdTag);
  const auto exif_ifd = exif_pointer ? tiff::integer_value(reader, *exif_pointer) : std::nullopt;
  if (!exif_ifd) return false;
  const auto colour_space = tiff::find_field(reader, *exif_ifd, kColorSpaceTag);
  // An empty optional compares unequal to a number, so a field without a readable integer is
  // rejected along with every other colour space.
  if (!colour_space || tiff::integer_value(reader, *colour_space) != kUncalibrated) return false;
  const auto interop_pointer = tiff::find_field(reader, *exif_ifd, kInteroperabilityIfdTag);
  const auto interop_ifd = interop_pointer ? tiff::integer_value(reader, *interop_pointer) : std::nullopt;
  if (!interop_ifd) return false;
  const auto index = tiff::find_field(reader, *interop_ifd, kInteroperabilityIndexTag);
  // Type 2 is TIFF's ASCII. Three bytes are enough for the comparison below, so a value lacking
  // its terminating zero is accepted too.
  if (!index || index->type != 2 || index->value_size < 3) return false;
  return std::memcmp(block.data() + index->value_at, "R03", 3) == 0;
}

}  // namespace albora::intake

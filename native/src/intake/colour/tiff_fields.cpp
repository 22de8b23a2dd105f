/*
 * Reads integers from a TIFF block in the byte order its header declares, and finds a tag's value
 * within one IFD. read_byte_order has to run first, since the other reads depend on the order it
 * stores. Offsets count from the start of the reader's data, and a failed read or lookup comes
 * back as an empty optional instead of an exception.
 */
#include "intake/colour/tiff_fields.hpp"

#include <cstring>

namespace albora::intake::tiff {

// Eight bytes cover the mark, the number 42 and the first IFD offset, so first_ifd can be read
// after success. The order is stored before 42 is checked because u16 uses it.
bool Reader::read_byte_order() {
  if (data_.size() < 8) return false;
  if (std::memcmp(data_.data(), "II", 2) == 0) {
    little_ = true;
  } else if (std::memcmp(data_.data(), "MM", 2) == 0) {
    little_ = false;
  } else {
    return false;
  }
  return u16(2) == std::optional<std::uint32_t>(42);
}

std::optional<std::uint32_t> Reader::u16(std::size_t at) const {
  // Subtracting after the first test avoids computing at + 2, which could wrap for a huge offset.
  if (at > data_.size() || data_.size() - at < 2) return std::nullopt;
  const std::uint8_t* p = &data_[at];
  return little_ ? (std::uint32_t{p[1]} << 8) | p[0] : (std::uint32_t{p[0]} << 8) | p[1];
}

std::optional<std::uint32_t> Reader::u32(std::size_t at) const {
  if (at > data_.size() || data_.size() - at < 4) return std::nullopt;
  const std::uint8_t* p = &data_[at];
  return little_ ? (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]
                 : (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

namespace {

// Zero marks an unknown type, on which find_field gives up because it cannot size the value.
std::size_t type_size(std::uint32_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                  // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4;  // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: return 8;        // RATIONAL, SRATIONAL, DOUBLE
    default: return 0;
  }
}

}  // namespace

std::optional<Field> find_field(const Reader& reader, std::uint32_t ifd, std::uint32_t tag) {
  const auto entries = reader.u16(ifd);
  if (!entries) return std::nullopt;
  for (std::uint32_t i = 0; i < *entries; ++i) {
    // The two-byte entry count comes first, then 12 bytes an entry: with the IFD at 8, entry 2
    // starts at 8 + 2 + 24 = 34.
    const std::size_t entry = std::size_t{ifd} + 2 + std::size_t{i} * 12;
    const auto this_tag = reader.u16(entry);
    if (!this_tag) return std::nullopt;
    if (*this_tag != tag) continue;
    const auto type = reader.u16(entry + 2);
    const auto count = reader.u32(entry + 4);
    if (!type || !count) return std::nullopt;
    const std::size_t size = type_size(*type);
    if (size == 0) return std::nullopt;
    // Computed in 64 bits, as eight bytes times a 32-bit count can exceed 32 bits.
    const std::uint64_t total = std::uint64_t{size} * *count;
    Field field{*type, *count, entry + 8, static_cast<std::size_t>(total)};
    // Values of up to four bytes sit in the entry itself; longer ones at the offset it holds.
    if (total > 4) {
      const auto offset = reader.u32(entry + 8);
      if (!offset) return std::nullopt;
      field.value_at = *offset;
    }
    const std::size_t available = reader.bytes().size();
    // Checked for inline and distant values alike, so a returned field lies wholly within the
    // data.
    if (field.value_at > available || total > available - field.value_at) return std::nullopt;
    return field;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> integer_value(const Reader& reader, const Field& field) {
  if (field.count == 0) return std::nullopt;
  // A SHORT held in the entry occupies the first two of its four value bytes in either byte order,
  // so reading at value_at is right for both.
  if (field.type == 3) return reader.u16(field.value_at);
  if (field.type == 4 || field.type == 13) return reader.u32(field.value_at);
  return std::nullopt;
}

}  // namespace albora::intake::tiff

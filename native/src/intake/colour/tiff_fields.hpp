// Bounds-checked reads of a TIFF structure in its own byte order, and the lookup of one tag in
// one IFD: shared by the TIFF profile reader and the EXIF colour-space reader.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace albora::intake::tiff {

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

  // "II*\0" or "MM\0*"; false otherwise.
  bool read_byte_order();
  std::optional<std::uint32_t> u16(std::size_t at) const;
  std::optional<std::uint32_t> u32(std::size_t at) const;
  std::optional<std::uint32_t> first_ifd() const { return u32(4); }
  std::span<const std::uint8_t> bytes() const { return data_; }

 private:
  std::span<const std::uint8_t> data_;
  bool little_ = true;
};

struct Field {
  std::uint32_t type = 0, count = 0;
  std::size_t value_at = 0;  // where the value's bytes start (in the entry or at its offset)
  std::size_t value_size = 0;  // count times the type's size; within the data
};

// The field with `tag` in the IFD at `ifd`, or nothing when absent or out of bounds.
std::optional<Field> find_field(const Reader& reader, std::uint32_t ifd, std::uint32_t tag);

// The first value of a SHORT or LONG field.
std::optional<std::uint32_t> integer_value(const Reader& reader, const Field& field);

}  // namespace albora::intake::tiff

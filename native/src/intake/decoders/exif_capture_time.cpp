/*
 * Turns the EXIF date strings of a photo into milliseconds since the Unix epoch. The file is first
 * reduced to its TIFF block; IFD0 of that block points to the EXIF sub-IFD, and the text entries
 * found there are parsed and added up. Offsets count from the start of the block, and the header
 * must be read first because it sets the byte order of later reads. A missing or unreadable date
 * gives no result, while an unreadable fraction or zone offset only leaves its own part out.
 */
#include "intake/decoders/exif_capture_time.hpp"

#include <cstring>
#include <string_view>

#include "intake/decoders/exif_orientation.hpp"

namespace albora::intake {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint16_t kExifIfdTag = 0x8769;
constexpr std::uint16_t kDateTimeOriginalTag = 0x9003;
constexpr std::uint16_t kOffsetTimeOriginalTag = 0x9011;
constexpr std::uint16_t kSubSecTimeOriginalTag = 0x9291;
constexpr std::uint16_t kAscii = 2;
constexpr std::uint16_t kLong = 4;
// Directories longer than this are not photos' EXIF; stop rather than walk a hostile count.
constexpr std::uint32_t kMaxEntries = 512;

// Views the caller's bytes without owning them, so a text returned by ascii() is valid only as
// long as those bytes are.
class Tiff {
 public:
  explicit Tiff(Bytes data) : data_(data) {}

  bool read_header() {
    if (data_.size() < 8) return false;
    if (data_[0] == 'I' && data_[1] == 'I') {
      little_ = true;
    } else if (data_[0] == 'M' && data_[1] == 'M') {
      little_ = false;
    } else {
      return false;
    }
    // Confirms the byte order just chosen: 2A 00 after "II" reads as 42, but after "MM" it would
    // read as 10752 and be refused.
    return u16(2) == std::optional<std::uint32_t>(42);
  }

  std::optional<std::uint32_t> u16(std::size_t at) const {
    // The first test keeps the subtraction from wrapping below zero; adding 2 to `at` instead
    // could overflow for a huge offset.
    if (at > data_.size() || data_.size() - at < 2) return std::nullopt;
    const std::uint8_t* p = &data_[at];
    return little_ ? (std::uint32_t{p[1]} << 8) | p[0] : (std::uint32_t{p[0]} << 8) | p[1];
  }
  std::optional<std::uint32_t> u32(std::size_t at) const {
    if (at > data_.size() || data_.size() - at < 4) return std::nullopt;
    const std::uint8_t* p = &data_[at];
    return little_ ? (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0]
                   : (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
  }

  // The directory entry with this tag, or nothing.
  std::optional<std::size_t> find(std::size_t ifd, std::uint16_t tag) const {
    const auto count = u16(ifd);
    if (!count || *count > kMaxEntries) return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
      // A directory is a 2-byte count followed by 12-byte entries: tag at +0, type at +2, count at
      // +4, value or offset at +8. In a directory at 8, entry 3 starts at 8 + 2 + 36 = 46.
      const std::size_t entry = ifd + 2 + std::size_t{i} * 12;
      const auto found = u16(entry);
      if (!found) return std::nullopt;
      if (*found == tag) return entry;
    }
    return std::nullopt;
  }

  // An ASCII value up to its first NUL; empty when of another type or out of bounds.
  std::string_view ascii(std::size_t entry) const {
    const auto type = u16(entry + 2);
    const auto count = u32(entry + 4);
    if (!type || *type != kAscii || !count || *count == 0) return {};
    std::size_t at = entry + 8;
    // Up to four bytes sit in the entry itself, such as "50" with its NUL; "+02:00" with its NUL
    // takes seven and is reached through the offset.
    if (*count > 4) {
      const auto offset = u32(entry + 8);
      if (!offset) return {};
      at = *offset;
    }
    if (at > data_.size() || data_.size() - at < *count) return {};
    std::string_view text(reinterpret_cast<const char*>(&data_[at]), *count);
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
  }

 private:
  Bytes data_;
  bool little_ = true;
};

// Reads exactly n digits, with no sign or blank allowed. `value` may be half built when the result
// is false, so use it only after true.
bool digits(std::string_view text, std::size_t at, std::size_t n, int& value) {
  if (at + n > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t days_from_civil(int y, int m, int d) {
  // The year is counted from March, which puts the leap day at its very end.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468
  // gives 0.
  return std::int64_t{era} * 146097 + doe - 719468;
}

// "YYYY:MM:DD HH:MM:SS" (some writers use '-' in the date); blank or zero dates mean unknown.
std::optional<std::int64_t> wall_clock_ms(std::string_view text) {
  int year, month, day, hour, minute, second;
  if (text.size() < 19) return std::nullopt;
  // Only the digit positions are read, never the separators, which is how '-' in the date passes.
  if (!digits(text, 0, 4, year) || !digits(text, 5, 2, month) || !digits(text, 8, 2, day) ||
      !digits(text, 11, 2, hour) || !digits(text, 14, 2, minute) || !digits(text, 17, 2, second)) {
    return std::nullopt;
  }
  // "0000:00:00" consists of valid digits and is turned away here. Second 60 is let through for
  // leap seconds and counts as the start of the next minute.
  if (year < 1800 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  const std::int64_t days = days_from_civil(year, month, day);
  return ((days * 24 + hour) * 60 + minute) * 60'000 + std::int64_t{second} * 1000;
}

// Leading digits as a fraction of a second, in milliseconds ("5" is 500, "123456" is 123).
int sub_second_ms(std::string_view text) {
  // "047" gives 0 + 40 + 7 = 47; after the third digit the scale reaches 0 and the rest is
  // ignored.
  int ms = 0, scale = 100;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    ms += (c - '0') * scale;
    scale /= 10;
    if (scale == 0) break;
  }
  return ms;
}

// "+HH:MM" or "-HH:MM" in minutes east of UTC.
std::optional<int> offset_minutes(std::string_view text) {
  int hours, minutes;
  if (text.size() < 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') return std::nullopt;
  if (!digits(text, 1, 2, hours) || !digits(text, 4, 2, minutes) || hours > 14 || minutes > 59) return std::nullopt;
  // "-05:30" gives 5 * 60 + 30 = 330, returned as -330.
  const int total = hours * 60 + minutes;
  return text[0] == '-' ? -total : total;
}

}  // namespace

std::optional<CaptureTime> capture_time_from_tiff(std::span<const std::uint8_t> data) {
  Tiff tiff(data);
  if (!tiff.read_header()) return std::nullopt;
  const auto ifd0 = tiff.u32(4);
  if (!ifd0) return std::nullopt;
  const auto pointer = tiff.find(*ifd0, kExifIfdTag);
  if (!pointer) return std::nullopt;
  const auto type = tiff.u16(*pointer + 2);
  const auto exif_ifd = tiff.u32(*pointer + 8);
  // Some writers store the pointer as the IFD type (13); both hold a 32-bit offset.
  if (!type || (*type != kLong && *type != 13) || !exif_ifd || *exif_ifd == *ifd0) return std::nullopt;
  const auto original = tiff.find(*exif_ifd, kDateTimeOriginalTag);
  if (!original) return std::nullopt;
  auto ms = wall_clock_ms(tiff.ascii(*original));
  if (!ms) return std::nullopt;
  CaptureTime time;
  if (const auto sub = tiff.find(*exif_ifd, kSubSecTimeOriginalTag)) *ms += sub_second_ms(tiff.ascii(*sub));
  // Local time minus the offset is UTC: 12:00 at +02:00 loses 120 * 60'000 ms and becomes 10:00.
  // The flag is set only when the offset text parses.
  if (const auto offset_entry = tiff.find(*exif_ifd, kOffsetTimeOriginalTag)) {
    if (const auto offset = offset_minutes(tiff.ascii(*offset_entry))) {
      *ms -= std::int64_t{*offset} * 60'000;
      time.has_offset = true;
    }
  }
  time.epoch_ms = *ms;
  return time;
}

std::optional<CaptureTime> read_capture_time(std::span<const std::uint8_t> file) {
  const auto block = find_exif_block(file);
  if (block.empty()) return std::nullopt;
  return capture_time_from_tiff(block);
}

}  // namespace albora::intake

/*
 * Assembles a minimal TrueType file in memory, table by table, and puts together BDF and
 * fontconfig text as strings. Writer appends fields to a byte buffer; truetype_font stores the
 * finished tables under their tags, then walks that map twice, once for the directory and once for
 * the data. Family names reach the font through name_table, which encodes them for their platform
 * and sorts the records. No state is kept between calls, and only write_file touches the disk.
 */
#include "test_fonts.hpp"

#include <fstream>
#include <algorithm>
#include <map>
#include <tuple>
#include <stdexcept>

namespace albora::test_fonts {
namespace {

// Growing buffer of big-endian numbers, the byte order of TrueType files.
struct Writer {
  std::vector<std::uint8_t> bytes;
  // Only the low 16 bits are written: 0x12345 would go out as 23 45.
  void u16(std::uint32_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    bytes.push_back(static_cast<std::uint8_t>(v));
  }
  void u32(std::uint32_t v) {
    u16(v >> 16);
    u16(v & 0xffff);
  }
  void zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
};

// UTF-8 to UTF-16 big endian (the test names stay in the basic plane).
std::vector<std::uint8_t> utf16be(const std::string& text) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::uint32_t cp = c;
    int extra = 0;
    // A four-byte sequence would need a surrogate pair, and this loop writes one 16-bit unit per
    // character.
    if (c >= 0xf0) throw std::invalid_argument("test font names stay in the basic plane");
    if (c >= 0xe0) {
      cp = c & 0x0f;
      extra = 2;
    } else if (c >= 0xc0) {
      cp = c & 0x1f;
      extra = 1;
    }
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9,
    // written as 00 E9.
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    i += 1 + extra;
    out.push_back(static_cast<std::uint8_t>(cp >> 8));
    out.push_back(static_cast<std::uint8_t>(cp));
  }
  return out;
}

// Each family gives two records, its name under id 1 and its style under id 2. Repeated families
// are kept, not merged.
std::vector<std::uint8_t> name_table(const std::vector<FamilyName>& families) {
  struct Record {
    std::uint16_t platform, encoding, language, name_id;
    std::vector<std::uint8_t> text;
  };
  std::vector<Record> records;
  for (const auto& f : families) {
    std::vector<std::uint8_t> text =
        f.macintosh ? std::vector<std::uint8_t>(f.text.begin(), f.text.end()) : utf16be(f.text);
    const std::uint16_t platform = f.macintosh ? 1 : 3;
    const std::uint16_t encoding = f.macintosh ? 0 : 1;
    records.push_back({platform, encoding, f.language, 1, text});
    // Style "Regular" beside each family, as real fonts have.
    std::string regular = "Regular";
    records.push_back({platform, encoding, f.language, 2,
                       f.macintosh ? std::vector<std::uint8_t>(regular.begin(), regular.end()) : utf16be(regular)});
  }
  // Records are sorted by platform, encoding, language and name id.
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    return std::tie(a.platform, a.encoding, a.language, a.name_id) <
           std::tie(b.platform, b.encoding, b.language, b.name_id);
  });
  Writer w;
  w.u16(0);
  w.u16(static_cast<std::uint32_t>(records.size()));
  // The strings start after the 6-byte header and the 12-byte records: at 30 for one family, which
  // has two records.
  w.u16(static_cast<std::uint32_t>(6 + 12 * records.size()));
  std::vector<std::uint8_t> strings;
  for (const auto& r : records) {
    w.u16(r.platform);
    w.u16(r.encoding);
    w.u16(r.language);
    w.u16(r.name_id);
    w.u16(static_cast<std::uint32_t>(r.text.size()));
    // Offsets count from the start of the strings, so the size before the append is this text's
    // place. For a Windows family "Ab", the name takes 4 bytes at 0 and "Regular" 14 bytes at 4.
    w.u16(static_cast<std::uint32_t>(strings.size()));
    strings.insert(strings.end(), r.text.begin(), r.text.end());
  }
  w.bytes.insert(w.bytes.end(), strings.begin(), strings.end());
  return w.bytes;
}

// Sums the table as big-endian 32-bit words, wrapping on overflow. A short last word is filled
// with zeros, matching the padding written after the table: 00 00 00 01 02 gives 0x02000001.
std::uint32_t checksum(const std::vector<std::uint8_t>& t) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < t.size(); i += 4) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | (i + k < t.size() ? t[i + k] : 0);
    sum += v;
  }
  return sum;
}

}  // namespace

std::vector<std::uint8_t> truetype_font(const std::vector<FamilyName>& families) {
  const int glyphs = 2;
  std::map<std::string, std::vector<std::uint8_t>> tables;
  {
    Writer w;  // head
    w.u32(0x00010000);
    w.u32(0x00010000);
    w.u32(0);  // checksum adjustment (not checked by readers)
    w.u32(0x5F0F3CF5);
    w.u16(0x000B);
    w.u16(1000);
    w.zeros(16);  // created, modified
    w.u16(0);
    w.u16(0);
    w.u16(500);
    w.u16(700);
    w.u16(0);   // mac style
    w.u16(8);   // lowest readable size
    w.u16(2);   // direction hint
    w.u16(0);   // short loca
    w.u16(0);
    tables["head"] = w.bytes;
  }
  {
    Writer w;  // hhea
    w.u32(0x00010000);
    w.u16(800);
    w.u16(static_cast<std::uint16_t>(-200));
    w.u16(0);
    w.u16(500);
    w.zeros(6);
    w.u16(1);
    w.u16(0);
    w.zeros(12);
    w.u16(0);
    w.u16(glyphs);
    tables["hhea"] = w.bytes;
  }
  {
    Writer w;  // maxp 1.0
    w.u32(0x00010000);
    w.u16(glyphs);
    w.zeros(8);
    w.u16(1);  // zones
    w.zeros(16);
    tables["maxp"] = w.bytes;
  }
  {
    Writer w;  // hmtx
    for (int i = 0; i < glyphs; ++i) {
      w.u16(500);
      w.u16(0);
    }
    tables["hmtx"] = w.bytes;
  }
  {
    Writer w;  // loca: every glyph empty
    // One entry more than there are glyphs, because a glyph's length is the difference between its
    // entry and the next.
    for (int i = 0; i <= glyphs; ++i) w.u16(0);
    tables["loca"] = w.bytes;
    tables["glyf"] = std::vector<std::uint8_t>(4, 0);
  }
  {
    Writer w;  // cmap: format 4, space and "A" to glyph 1
    w.u16(0);
    w.u16(1);
    w.u16(3);
    w.u16(1);
    w.u32(12);
    const std::uint16_t segments = 3;
    w.u16(4);
    // 16 bytes of fixed fields and four 2-byte arrays entries per segment: 40 for three segments.
    w.u16(16 + 8 * segments);
    w.u16(0);
    w.u16(segments * 2);
    w.u16(4);  // search range
    w.u16(1);
    w.u16(2);
    // Each segment covers a single code. Format 4 requires the last one to end at 0xFFFF.
    for (std::uint16_t end : {0x20, 0x41, 0xFFFF}) w.u16(end);
    w.u16(0);
    for (std::uint16_t start : {0x20, 0x41, 0xFFFF}) w.u16(start);
    // The glyph is code plus delta modulo 65536, so 0x20 and 0x41 both give 1, while 0xFFFF + 1
    // wraps to glyph 0.
    for (std::uint16_t delta : {static_cast<std::uint16_t>(1 - 0x20), static_cast<std::uint16_t>(1 - 0x41),
                                static_cast<std::uint16_t>(1)})
      w.u16(delta);
    for (int i = 0; i < segments; ++i) w.u16(0);
    tables["cmap"] = w.bytes;
  }
  {
    Writer w;  // post 3.0: no glyph names
    w.u32(0x00030000);
    w.zeros(28);
    tables["post"] = w.bytes;
  }
  tables["name"] = name_table(families);

  Writer w;
  const auto count = static_cast<std::uint16_t>(tables.size());
  w.u32(0x00010000);
  w.u16(count);
  // Search fields for nine tables: the largest power of two within nine is 8, so 8 * 16 = 128, its
  // exponent 3, and 16 left over. They hold for 8 to 15 tables.
  w.u16(128);
  w.u16(3);
  w.u16(count * 16 - 128);
  // Data begins after the 12-byte header and a 16-byte entry per table, at 156 for nine.
  std::uint32_t offset = 12 + 16u * count;
  for (const auto& [tag, data] : tables) {  // the map keeps tags sorted
    for (char c : tag) w.bytes.push_back(static_cast<std::uint8_t>(c));
    w.u32(checksum(data));
    w.u32(offset);
    w.u32(static_cast<std::uint32_t>(data.size()));
    // The entry holds the unpadded length, while the next offset is rounded up to 4: the 54-byte
    // head table takes 56.
    offset += static_cast<std::uint32_t>((data.size() + 3) & ~std::size_t{3});
  }
  // Same order and same rounding as the directory loop, or the offsets would point at the wrong
  // data.
  for (const auto& [tag, data] : tables) {
    w.bytes.insert(w.bytes.end(), data.begin(), data.end());
    w.zeros(((data.size() + 3) & ~std::size_t{3}) - data.size());
  }
  return w.bytes;
}

// The counts after STARTPROPERTIES and CHARS must match the lines that follow them. The family
// goes in as it is, so it should hold no quotes or hyphens, which delimit fields here.
std::string bdf_font(const std::string& family) {
  std::string bdf =
      "STARTFONT 2.1\n"
      "FONT -misc-" + family + "-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
      "SIZE 8 75 75\n"
      "FONTBOUNDINGBOX 8 8 0 0\n"
      "STARTPROPERTIES 5\n"
      "FAMILY_NAME \"" + family + "\"\n"
      "FONT_ASCENT 8\n"
      "FONT_DESCENT 0\n"
      "CHARSET_REGISTRY \"ISO10646\"\n"
      "CHARSET_ENCODING \"1\"\n"
      "ENDPROPERTIES\n"
      "CHARS 1\n"
      "STARTCHAR A\n"
      "ENCODING 65\n"
      "SWIDTH 500 0\n"
      "DWIDTH 8 0\n"
      "BBX 8 8 0 0\n"
      "BITMAP\n";
  for (int i = 0; i < 8; ++i) bdf += "FF\n";
  bdf += "ENDCHAR\nENDFONT\n";
  return bdf;
}

// Replaces an existing file; the folder must exist. The check after the write also catches a
// failed open, which leaves the stream in a failed state.
void write_file(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Paths are placed in the XML unescaped, so they must not contain characters such as & or <.
std::string fontconfig_file(const std::filesystem::path& font_dir, const std::filesystem::path& cache_dir) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n  <dir>" +
         font_dir.string() + "</dir>\n  <cachedir>" + cache_dir.string() + "</cachedir>\n</fontconfig>\n";
}

}  // namespace albora::test_fonts

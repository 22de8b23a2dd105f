#include "intake/decoders/jpeg_dc_decoder.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "intake/decoders/image_limits.hpp"
#include "intake/decoders/jpeg_segments.hpp"

namespace albora::intake {

namespace {

// Any structure we do not handle, or damage: leave the file to libjpeg.
struct Unsupported {};

constexpr int kLookahead = 9;

struct HuffmanTable {
  bool defined = false;
  // Fast path: the next kLookahead bits give (code length << 8 | symbol), 0 when longer.
  std::array<std::uint16_t, 1 << kLookahead> lookup{};
  // Slow path, by code length: the largest code (-1: none) and the index of its first symbol.
  std::array<std::int32_t, 18> max_code{};
  std::array<std::int32_t, 17> value_offset{};
  std::array<std::uint8_t, 256> values{};
};

// Checks the code lengths before anything is written: with more codes of a length than that
// length leaves room for, the lookup below would be filled far past its end. As libjpeg does,
// a table must leave the all-ones code of every length unused, must hold a code, and a DC
// table's symbols (bit counts) stop at 15.
void check_table(const std::uint8_t* counts, const std::uint8_t* symbols, int total) {
  if (total == 0) throw Unsupported{};
  std::int32_t code = 0;
  for (int length = 1; length <= 16; ++length) {
    code += counts[length - 1];
    if (code >= (1 << length)) throw Unsupported{};
    code <<= 1;
  }
  for (int i = 0; i < total; ++i) {
    if (symbols[i] > 15) throw Unsupported{};
  }
}

HuffmanTable build_table(const std::uint8_t* counts, const std::uint8_t* symbols, int total) {
  check_table(counts, symbols, total);
  HuffmanTable t;
  t.defined = true;
  std::copy(symbols, symbols + total, t.values.begin());
  std::int32_t code = 0;
  int k = 0;
  for (int length = 1; length <= 16; ++length) {
    t.value_offset[length] = k - code;
    for (int i = 0; i < counts[length - 1]; ++i, ++k, ++code) {
      if (length <= kLookahead) {
        const int shift = kLookahead - length;
        for (int fill = 0; fill < (1 << shift); ++fill) {
          t.lookup[static_cast<std::size_t>((code << shift) | fill)] =
              static_cast<std::uint16_t>((length << 8) | symbols[k]);
        }
      }
    }
    t.max_code[length] = counts[length - 1] ? code - 1 : -1;
    code <<= 1;
  }
  t.max_code[17] = 0x7FFFFFFF;  // sentinel: ends the slow search
  return t;
}

// Entropy-coded bytes: undoes 0xFF00 stuffing and stops at the next marker, after which it
// reads zeros (as libjpeg does with data cut short).
class BitReader {
 public:
  BitReader(const std::uint8_t* p, const std::uint8_t* end) : p_(p), end_(end) {}

  std::uint32_t peek(int n) {
    fill();
    return static_cast<std::uint32_t>(buffer_ >> (64 - n));
  }
  void skip(int n) {
    buffer_ <<= n;
    count_ -= n;
  }
  std::uint32_t bits(int n) {
    if (n == 0) return 0;
    const std::uint32_t v = peek(n);
    skip(n);
    return v;
  }
  // Drops the rest of the current byte and expects a restart marker.
  void restart() {
    buffer_ = 0;
    count_ = 0;
    if (!at_marker_ || p_ + 1 >= end_ || p_[1] < 0xD0 || p_[1] > 0xD7) throw Unsupported{};
    p_ += 2;
    at_marker_ = false;
  }
  // Where the next marker starts, once the scan's data has been read. The bytes passed over
  // are not kept: the bit buffer has no room for them.
  const std::uint8_t* marker_position() {
    while (!at_marker_ && p_ < end_) next_byte();
    return p_;
  }

 private:
  void fill() {
    while (count_ <= 56) {
      buffer_ |= std::uint64_t{next_byte()} << (56 - count_);
      count_ += 8;
    }
  }
  std::uint8_t next_byte() {
    if (at_marker_ || p_ >= end_) return 0;
    if (*p_ != 0xFF) return *p_++;
    if (p_ + 1 < end_ && p_[1] == 0x00) {
      p_ += 2;
      return 0xFF;
    }
    at_marker_ = true;  // a marker, or 0xFF at the very end
    return 0;
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
  std::uint64_t buffer_ = 0;
  int count_ = 0;
  bool at_marker_ = false;
};

int decode_symbol(BitReader& in, const HuffmanTable& t) {
  const std::uint16_t entry = t.lookup[in.peek(kLookahead)];
  if (entry) {
    in.skip(entry >> 8);
    return entry & 0xFF;
  }
  std::int32_t code = static_cast<std::int32_t>(in.bits(kLookahead));
  int length = kLookahead;
  while (length < 16 && code > t.max_code[length]) {
    code = (code << 1) | static_cast<std::int32_t>(in.bits(1));
    ++length;
  }
  if (code > t.max_code[length]) throw Unsupported{};
  const int index = t.value_offset[length] + code;
  if (index < 0 || index > 255) throw Unsupported{};
  return t.values[static_cast<std::size_t>(index)];
}

struct Component {
  int id = 0, h = 1, v = 1, quant_table = 0;
  int quant_dc = -1;  // latched at the component's first scan
  int width_blocks = 0, height_blocks = 0;  // blocks holding image data
  int stride = 0, rows = 0;                 // the block grid, padded to whole MCUs
  bool has_dc = false;
  int predictor = 0;
  std::vector<std::int16_t> dc;
};

struct Decoder {
  std::span<const std::uint8_t> data;
  std::uint32_t width = 0, height = 0;
  int max_h = 1, max_v = 1, mcus_x = 0, mcus_y = 0;
  std::vector<Component> components;
  std::array<int, 4> quant_dc{-1, -1, -1, -1};
  std::array<HuffmanTable, 4> dc_tables;
  int restart_interval = 0;
  bool frame_seen = false;

  std::uint16_t u16(std::size_t at) const {
    if (at + 2 > data.size()) throw Unsupported{};
    return static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
  }

  void read_quant(std::size_t at, std::size_t end) {
    while (at < end) {
      const int precision = data[at] >> 4, table = data[at] & 0x0F;
      if (table > 3 || precision > 1) throw Unsupported{};
      const std::size_t size = precision ? 128 : 64;
      if (at + 1 + size > end) throw Unsupported{};
      quant_dc[static_cast<std::size_t>(table)] = precision ? u16(at + 1) : data[at + 1];
      at += 1 + size;
    }
  }

  void read_huffman(std::size_t at, std::size_t end) {
    while (at < end) {
      if (at + 17 > end) throw Unsupported{};
      const int table_class = data[at] >> 4, table = data[at] & 0x0F;
      if (table > 3 || table_class > 1) throw Unsupported{};
      int total = 0;
      for (int i = 0; i < 16; ++i) total += data[at + 1 + i];
      if (total > 256 || at + 17 + total > end) throw Unsupported{};
      if (table_class == 0) dc_tables[static_cast<std::size_t>(table)] = build_table(&data[at + 1], &data[at + 17], total);
      at += 17 + total;
    }
  }

  void read_frame(std::size_t at, std::size_t end) {
    if (frame_seen || at + 6 > end || data[at] != 8) throw Unsupported{};
    frame_seen = true;
    height = u16(at + 1);
    width = u16(at + 3);
    const int count = data[at + 5];
    if ((count != 1 && count != 3) || at + 6 + 3 * static_cast<std::size_t>(count) > end) throw Unsupported{};
    // Only the eighth-scale image and one coefficient a block are ever held.
    check_image_size((width + 7) / 8, (height + 7) / 8);
    for (int i = 0; i < count; ++i) {
      Component c;
      const std::size_t p = at + 6 + 3 * static_cast<std::size_t>(i);
      c.id = data[p];
      c.h = data[p + 1] >> 4;
      c.v = data[p + 1] & 0x0F;
      c.quant_table = data[p + 2];
      if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quant_table > 3) throw Unsupported{};
      max_h = std::max(max_h, c.h);
      max_v = std::max(max_v, c.v);
      components.push_back(std::move(c));
    }
    mcus_x = static_cast<int>((width + 8 * max_h - 1) / (8 * max_h));
    mcus_y = static_cast<int>((height + 8 * max_v - 1) / (8 * max_v));
    for (Component& c : components) {
      const std::uint32_t samples_x = (width * c.h + max_h - 1) / max_h;
      const std::uint32_t samples_y = (height * c.v + max_v - 1) / max_v;
      c.width_blocks = static_cast<int>((samples_x + 7) / 8);
      c.height_blocks = static_cast<int>((samples_y + 7) / 8);
      c.stride = mcus_x * c.h;
      c.rows = mcus_y * c.v;
      c.dc.assign(static_cast<std::size_t>(c.stride) * c.rows, 0);
    }
  }

  // One DC scan: the first (Ah = 0) sets each coefficient, a refinement adds one bit.
  const std::uint8_t* decode_dc_scan(const std::vector<Component*>& scan, const std::vector<int>& tables, int ah,
                                     int al, const std::uint8_t* begin) {
    BitReader in(begin, data.data() + data.size());
    for (Component* c : scan) c->predictor = 0;
    int mcus_left = restart_interval;
    auto restart_if_due = [&] {
      if (restart_interval == 0) return;
      if (mcus_left == 0) {
        in.restart();
        for (Component* c : scan) c->predictor = 0;
        mcus_left = restart_interval;
      }
      --mcus_left;
    };
    auto block = [&](Component& c, const HuffmanTable* table, int bx, int by) {
      std::int16_t& coefficient = c.dc[static_cast<std::size_t>(by) * c.stride + bx];
      if (ah == 0) {
        const int size = decode_symbol(in, *table);
        if (size > 15) throw Unsupported{};
        int diff = static_cast<int>(in.bits(size));
        if (size > 0 && diff < (1 << (size - 1))) diff += (-1 << size) + 1;
        c.predictor += diff;
        coefficient = static_cast<std::int16_t>(static_cast<std::uint32_t>(c.predictor) << al);
      } else if (in.bits(1)) {
        coefficient = static_cast<std::int16_t>(coefficient | (1 << al));
      }
    };
    std::vector<const HuffmanTable*> huffman;
    for (std::size_t i = 0; i < scan.size(); ++i) {
      huffman.push_back(&dc_tables[static_cast<std::size_t>(tables[i])]);
      if (ah == 0 && !huffman.back()->defined) throw Unsupported{};
    }
    if (scan.size() == 1) {
      // Non-interleaved: the component's own blocks in raster order, each an MCU.
      Component& c = *scan[0];
      for (int by = 0; by < c.height_blocks; ++by) {
        for (int bx = 0; bx < c.width_blocks; ++bx) {
          restart_if_due();
          block(c, huffman[0], bx, by);
        }
      }
    } else {
      for (int my = 0; my < mcus_y; ++my) {
        for (int mx = 0; mx < mcus_x; ++mx) {
          restart_if_due();
          for (std::size_t i = 0; i < scan.size(); ++i) {
            Component& c = *scan[i];
            for (int y = 0; y < c.v; ++y) {
              for (int x = 0; x < c.h; ++x) block(c, huffman[i], mx * c.h + x, my * c.v + y);
            }
          }
        }
      }
    }
    return in.marker_position();
  }

  // Entropy-coded data of a scan we do not need: up to the next marker that is not a restart.
  const std::uint8_t* skip_scan(const std::uint8_t* p) const {
    const std::uint8_t* end = data.data() + data.size();
    for (;;) {
      p = static_cast<const std::uint8_t*>(std::memchr(p, 0xFF, static_cast<std::size_t>(end - p)));
      if (!p || p + 1 >= end) return end;
      const std::uint8_t next = p[1];
      if (next == 0x00 || next == 0xFF || (next >= 0xD0 && next <= 0xD7)) {
        p += (next == 0xFF) ? 1 : 2;
        continue;
      }
      return p;
    }
  }

  std::size_t read_scan(std::size_t at, std::size_t end) {
    if (!frame_seen || at >= end) throw Unsupported{};
    const int count = data[at];
    if (count < 1 || count > 4 || at + 1 + 2 * static_cast<std::size_t>(count) + 3 > end) throw Unsupported{};
    std::vector<Component*> scan;
    std::vector<int> tables;
    for (int i = 0; i < count; ++i) {
      const int id = data[at + 1 + 2 * i];
      auto found = std::find_if(components.begin(), components.end(), [id](const Component& c) { return c.id == id; });
      if (found == components.end()) throw Unsupported{};
      scan.push_back(&*found);
      tables.push_back(data[at + 2 + 2 * i] >> 4);
      if (tables.back() > 3) throw Unsupported{};
    }
    const std::size_t p = at + 1 + 2 * static_cast<std::size_t>(count);
    const int ss = data[p], se = data[p + 1], ah = data[p + 2] >> 4, al = data[p + 2] & 0x0F;
    const std::uint8_t* entropy = data.data() + end;
    if (ss != 0) return static_cast<std::size_t>(skip_scan(entropy) - data.data());
    if (se != 0 || al > 13) throw Unsupported{};
    for (Component* c : scan) {
      if (c->quant_dc < 0) {
        c->quant_dc = quant_dc[static_cast<std::size_t>(c->quant_table)];
        if (c->quant_dc < 0) throw Unsupported{};
      }
      if (ah == 0) c->has_dc = true;
    }
    return static_cast<std::size_t>(decode_dc_scan(scan, tables, ah, al, entropy) - data.data());
  }

  void read_markers() {
    JpegSegments segments(data);
    for (;;) {
      const auto segment = segments.next();
      if (!segment) {
        // The end of the image, or bytes that end between segments: what was read so far counts.
        const JpegWalkEnd end = segments.end();
        if (end == JpegWalkEnd::EndOfImage || end == JpegWalkEnd::OutOfBytes) return;
        throw Unsupported{};
      }
      if (!segment->whole) throw Unsupported{};
      const std::uint8_t marker = segment->marker;
      const std::size_t begin = segment->at + 4, end = begin + segment->payload.size();
      switch (marker) {
        case 0xDB: read_quant(begin, end); break;
        case 0xC4: read_huffman(begin, end); break;
        case 0xC2: read_frame(begin, end); break;
        case 0xDD: restart_interval = u16(begin); break;
        case 0xDA:
          // The next scan's segments follow this one's entropy-coded data.
          segments = JpegSegments(data, read_scan(begin, end));
          continue;
        default:
          // Other frame types (sequential, lossless, arithmetic) are not ours.
          if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            throw Unsupported{};
          }
          if (marker == 0xCC) throw Unsupported{};  // arithmetic conditioning
          break;
      }
    }
  }

  // A component's samples (one a block) over the output grid: direct where it has one a pixel,
  // else bilinear between the neighbouring block centres (as the decoder's smooth upsampling).
  std::vector<std::uint8_t> plane_on_output(const Component& c, std::uint32_t out_w, std::uint32_t out_h) const {
    std::vector<std::uint8_t> plane(static_cast<std::size_t>(out_w) * out_h);
    auto sample = [&c](int bx, int by) {
      const int value = ((c.dc[static_cast<std::size_t>(by) * c.stride + bx] * c.quant_dc + 4) >> 3) + 128;
      return std::clamp(value, 0, 255);
    };
    // Per output coordinate: the two blocks around it and the weight (of 256) of the second.
    struct Tap {
      int first, second, weight;
    };
    auto taps = [](std::uint32_t count, int ratio, int blocks) {
      std::vector<Tap> out(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        // Centre of output pixel i in block units, minus the centre offset of block 0.
        const int u256 = static_cast<int>((2 * i + 1) * 128 / static_cast<std::uint32_t>(ratio)) - 128;
        int first = u256 >> 8;
        int weight = u256 - first * 256;
        if (u256 < 0) {
          first = 0;
          weight = 0;
        }
        const int last = blocks - 1;
        out[i] = {std::min(first, last), std::min(first + 1, last), weight};
      }
      return out;
    };
    const int rx = max_h / c.h, ry = max_v / c.v;
    if (rx * c.h != max_h || ry * c.v != max_v) throw Unsupported{};  // fractional ratios: libjpeg's
    const std::vector<Tap> xs = taps(out_w, rx, c.stride), ys = taps(out_h, ry, c.rows);
    for (std::uint32_t y = 0; y < out_h; ++y) {
      const Tap& ty = ys[y];
      for (std::uint32_t x = 0; x < out_w; ++x) {
        const Tap& tx = xs[x];
        const int top = sample(tx.first, ty.first) * (256 - tx.weight) + sample(tx.second, ty.first) * tx.weight;
        const int bottom = sample(tx.first, ty.second) * (256 - tx.weight) + sample(tx.second, ty.second) * tx.weight;
        plane[static_cast<std::size_t>(y) * out_w + x] =
            static_cast<std::uint8_t>((top * (256 - ty.weight) + bottom * ty.weight + 32768) >> 16);
      }
    }
    return plane;
  }

  Image output() {
    for (const Component& c : components) {
      if (!c.has_dc) throw Unsupported{};
    }
    const std::uint32_t out_w = (width + 7) / 8, out_h = (height + 7) / 8;
    std::vector<std::vector<std::uint8_t>> planes;
    for (Component& c : components) {
      planes.push_back(plane_on_output(c, out_w, out_h));
      c.dc = {};  // the coefficients are spent: free them before the image is allocated
    }
    Image image(out_w, out_h, 3);
    for (std::uint32_t y = 0; y < out_h; ++y) {
      std::uint8_t* row = image.row(y);
      const std::size_t at = static_cast<std::size_t>(y) * out_w;
      for (std::uint32_t x = 0; x < out_w; ++x) {
        if (planes.size() == 1) {
          row[x * 3 + 0] = row[x * 3 + 1] = row[x * 3 + 2] = planes[0][at + x];
          continue;
        }
        // JFIF YCbCr to RGB in 16-bit fixed point.
        const int luma = planes[0][at + x] << 16, cb = planes[1][at + x] - 128, cr = planes[2][at + x] - 128;
        const int r = (luma + 91881 * cr + 32768) >> 16;
        const int g = (luma - 22554 * cb - 46802 * cr + 32768) >> 16;
        const int b = (luma + 116130 * cb + 32768) >> 16;
        row[x * 3 + 0] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
        row[x * 3 + 1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
        row[x * 3 + 2] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
      }
    }
    return image;
  }
};

}  // namespace

std::optional<Image> decode_progressive_jpeg_dc(std::span<const std::uint8_t> data) {
  if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
  try {
    Decoder decoder;
    decoder.data = data;
    decoder.read_markers();
    if (!decoder.frame_seen) return std::nullopt;
    return decoder.output();
  } catch (const Unsupported&) {
    return std::nullopt;
  } catch (const DecodeError&) {
    return std::nullopt;  // too large: libjpeg's path reports it
  }
}

}  // namespace albora::intake

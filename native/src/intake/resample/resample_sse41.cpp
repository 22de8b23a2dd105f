// SSE4.1 passes: pairs of taps multiplied and added with pmaddwd on 16-bit lanes.
#include <immintrin.h>

#include <cstring>

#include "intake/resample/resample_kernels.hpp"

namespace albora::intake::kernels {

namespace {

constexpr int kBits = 14;
// Half of one output step, since weights carry 14 fraction bits (16384 is 1.0). Added before the
// shift, it rounds to nearest: 100.6 becomes 101, where the bare shift gives 100.
constexpr int kRounding = 1 << (kBits - 1);

// Two neighbouring weights as one 32-bit value, the first in the low half, so that broadcasting it
// lines each weight up with its own pixel in the interleaved 16-bit pairs.
std::int32_t weight_pair(const std::int16_t* w) {
  std::int32_t pair;
  std::memcpy(&pair, w, sizeof pair);
  return pair;
}

// Expects a sum that already holds kRounding. Weights are signed, so the result can leave the byte
// range; the clamp matches the saturating packs of the vector code.
std::uint8_t scalar_byte(std::int32_t sum) {
  const std::int32_t v = sum >> kBits;
  return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

namespace {

template <int C>
void horizontal_rows(const HorizontalPass& p) {
  // Two neighbouring pixels' bytes, spread to [p0.c, p1.c] 16-bit pairs per channel.
  const __m128i spread = C == 4 ? _mm_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1)
                                : _mm_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1);
  for (std::uint32_t y = 0; y < p.rows; ++y) {
    const std::uint8_t* row = p.source + y * p.source_stride;
    std::uint8_t* out = p.target + y * p.target_stride;
    for (std::uint32_t x = 0; x < p.target_width; ++x) {
      const std::uint8_t* s = row + std::size_t{p.start[x]} * C;
      const std::int16_t* w = p.weights + std::size_t{x} * p.taps;
      __m128i sum = _mm_set1_epi32(kRounding);
      for (std::uint32_t k = 0; k < p.taps; k += 2) {
        // Loads eight bytes per pair though three channels use six, so the two bytes after a row's
        // last pair must be readable as well. The -1 entries of the shuffle write zeros, which
        // widens each byte to 16 bits.
        const __m128i pixels = _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + k * C)), spread);
        sum = _mm_add_epi32(sum, _mm_madd_epi16(pixels, _mm_set1_epi32(weight_pair(w + k))));
      }
      sum = _mm_srai_epi32(sum, kBits);
      const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(sum, sum), sum);
      const std::uint32_t value = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
      std::uint8_t* o = out + std::size_t{x} * C;
      // Stored byte by byte: with three channels a 4-byte store would run past the pixel, and past
      // the row's end at the last one.
      o[0] = static_cast<std::uint8_t>(value);
      o[1] = static_cast<std::uint8_t>(value >> 8);
      o[2] = static_cast<std::uint8_t>(value >> 16);
      if (C == 4) o[3] = static_cast<std::uint8_t>(value >> 24);
    }
  }
}

}  // namespace

void horizontal_sse41(const HorizontalPass& p) {
  if (p.channels == 4) {
    horizontal_rows<4>(p);
  } else {
    horizontal_rows<3>(p);
  }
}

void vertical_sse41(const VerticalPass& p) {
  const __m128i zero = _mm_setzero_si128();
  for (std::uint32_t y = 0; y < p.target_rows; ++y) {
    const std::int16_t* w = p.weights + std::size_t{y} * p.taps;
    const std::uint8_t* rows[2];
    std::uint8_t* out = p.target + y * p.row_bytes;
    std::size_t x = 0;
    for (; x + 16 <= p.row_bytes; x += 16) {
      __m128i s0 = _mm_set1_epi32(kRounding), s1 = s0, s2 = s0, s3 = s0;
      for (std::uint32_t k = 0; k < p.taps; k += 2) {
        for (int i = 0; i < 2; ++i) {
          std::uint32_t r = p.start[y] + k + static_cast<std::uint32_t>(i);
          // Taps reaching below the image reuse its last row: with 10 source rows and a start of
          // 8, taps 2 and 3 both read row 9. This needs at least one source row.
          if (r >= p.source_rows) r = p.source_rows - 1;
          rows[i] = p.source + r * p.row_bytes;
        }
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0] + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[1] + x));
        const __m128i weights = _mm_set1_epi32(weight_pair(w + k));
        const __m128i a_lo = _mm_unpacklo_epi8(a, zero), b_lo = _mm_unpacklo_epi8(b, zero);
        const __m128i a_hi = _mm_unpackhi_epi8(a, zero), b_hi = _mm_unpackhi_epi8(b, zero);
        // Interleaving the two rows puts vertically adjacent bytes side by side, so one
        // multiply-add applies both weights. s0 to s3 cover bytes 0-3, 4-7, 8-11 and 12-15, the
        // order the packs below keep.
        s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi16(a_lo, b_lo), weights));
        s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi16(a_lo, b_lo), weights));
        s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi16(a_hi, b_hi), weights));
        s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi16(a_hi, b_hi), weights));
      }
      s0 = _mm_srai_epi32(s0, kBits);
      s1 = _mm_srai_epi32(s1, kBits);
      s2 = _mm_srai_epi32(s2, kBits);
      s3 = _mm_srai_epi32(s3, kBits);
      const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(s0, s1), _mm_packs_epi32(s2, s3));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), bytes);
    }
    // The bytes left over after the blocks of 16, with the same clamping and rounding so no seam
    // shows: a 50-byte row leaves 2 here.
    for (; x < p.row_bytes; ++x) {
      std::int32_t sum = kRounding;
      for (std::uint32_t k = 0; k < p.taps; ++k) {
        std::uint32_t r = p.start[y] + k;
        if (r >= p.source_rows) r = p.source_rows - 1;
        sum += w[k] * p.source[r * p.row_bytes + x];
      }
      out[x] = scalar_byte(sum);
    }
  }
}

}  // namespace albora::intake::kernels

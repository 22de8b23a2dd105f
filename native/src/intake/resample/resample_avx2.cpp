// AVX2 passes: the SSE4.1 scheme on 256-bit registers. Unpacks and packs act within each
// 128-bit lane, so every lane's bytes come back in their own order.
#include <immintrin.h>

#include <cstring>

#include "intake/resample/resample_kernels.hpp"

namespace albora::intake::kernels {

namespace {

// Must equal kWeightBits: the weights are scaled by 2^14, and another shift would brighten or
// darken the whole image.
constexpr int kBits = 14;
constexpr int kRounding = 1 << (kBits - 1);

// Reads two neighbouring 16-bit weights as one 32-bit value, ready to be repeated across a
// register for madd. memcpy keeps the read valid whatever the alignment.
std::int32_t weight_pair(const std::int16_t* w) {
  std::int32_t pair;
  std::memcpy(&pair, w, sizeof pair);
  return pair;
}

std::uint8_t scalar_byte(std::int32_t sum) {
  const std::int32_t v = sum >> kBits;
  return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

namespace {

// Four taps a step from one 16-byte load seen by both 128-bit lanes: the low lane spreads
// pixels k, k+1 and the high lane pixels k+2, k+3 into [p0.c, p1.c] 16-bit pairs per channel.
template <int C>
void horizontal_rows(const HorizontalPass& p) {
  // An index of -1 makes the shuffle write a zero byte, which widens each channel byte to 16 bits.
  // With three channels the fourth sum of each lane stays zero.
  const __m256i spread =
      C == 4 ? _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1,  //
                                8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1)
             : _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1,  //
                                6, -1, 9, -1, 7, -1, 10, -1, 8, -1, 11, -1, -1, -1, -1, -1);
  // Weight pairs (k, k+1) to the low lane and (k+2, k+3) to the high lane.
  const __m256i pair_lanes = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
  const __m128i rounding = _mm_set1_epi32(kRounding);
  for (std::uint32_t y = 0; y < p.rows; ++y) {
    const std::uint8_t* row = p.source + y * p.source_stride;
    std::uint8_t* out = p.target + y * p.target_stride;
    for (std::uint32_t x = 0; x < p.target_width; ++x) {
      const std::uint8_t* s = row + std::size_t{p.start[x]} * C;
      const std::int16_t* w = p.weights + std::size_t{x} * p.taps;
      __m256i sum = _mm256_setzero_si256();
      // Taps are a multiple of 4, so steps of four leave no remainder.
      for (std::uint32_t k = 0; k < p.taps; k += 4) {
        const __m256i bytes = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k * C)));
        const __m256i weights = _mm256_permutevar8x32_epi32(
            _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + k))), pair_lanes);
        // madd multiplies each pixel pair by its two weights and adds the products, giving one
        // 32-bit partial sum per channel in each lane.
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_shuffle_epi8(bytes, spread), weights));
      }
      __m128i total = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
      // Rounding is added once the lanes are joined; starting both lanes from it would count it
      // twice.
      total = _mm_srai_epi32(_mm_add_epi32(total, rounding), kBits);
      // The two saturating packs do the clamping: -5 ends as 0 and 300 as 255, as in the scalar
      // kernel.
      const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(total, total), total);
      const std::uint32_t value = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
      std::uint8_t* o = out + std::size_t{x} * C;
      // Written byte by byte because a 4-byte store would spill past a three-channel pixel, and
      // past the row's end at the last one.
      o[0] = static_cast<std::uint8_t>(value);
      o[1] = static_cast<std::uint8_t>(value >> 8);
      o[2] = static_cast<std::uint8_t>(value >> 16);
      if (C == 4) o[3] = static_cast<std::uint8_t>(value >> 24);
    }
  }
}

}  // namespace

void horizontal_avx2(const HorizontalPass& p) {
  if (p.channels == 4) {
    horizontal_rows<4>(p);
  } else {
    horizontal_rows<3>(p);
  }
}

void vertical_avx2(const VerticalPass& p) {
  const __m256i zero = _mm256_setzero_si256();
  for (std::uint32_t y = 0; y < p.target_rows; ++y) {
    const std::int16_t* w = p.weights + std::size_t{y} * p.taps;
    const std::uint8_t* rows[2];
    std::uint8_t* out = p.target + y * p.row_bytes;
    std::size_t x = 0;
    // Finishes all taps for a strip of 32 bytes before moving right, so the sums stay in
    // registers. Channels do not matter here, as each byte is weighted only with those above and
    // below it.
    for (; x + 32 <= p.row_bytes; x += 32) {
      __m256i s0 = _mm256_set1_epi32(kRounding), s1 = s0, s2 = s0, s3 = s0;
      for (std::uint32_t k = 0; k < p.taps; k += 2) {
        for (int i = 0; i < 2; ++i) {
          std::uint32_t r = p.start[y] + k + static_cast<std::uint32_t>(i);
          // Padding taps are loaded here even though their weight is zero, so their row must
          // exist. With 5 source rows and 8 taps from row 0, taps 5 to 7 reread row 4 and add
          // nothing.
          if (r >= p.source_rows) r = p.source_rows - 1;
          rows[i] = p.source + r * p.row_bytes;
        }
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[0] + x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[1] + x));
        const __m256i weights = _mm256_set1_epi32(weight_pair(w + k));
        const __m256i a_lo = _mm256_unpacklo_epi8(a, zero), b_lo = _mm256_unpacklo_epi8(b, zero);
        const __m256i a_hi = _mm256_unpackhi_epi8(a, zero), b_hi = _mm256_unpackhi_epi8(b, zero);
        // Interleaving the two rows puts vertically adjacent bytes side by side, so madd yields a
        // * w[k] + b * w[k + 1] for each column. s0 to s3 each take four columns per lane, in the
        // order in which the packs below reassemble them.
        s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a_lo, b_lo), weights));
        s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a_lo, b_lo), weights));
        s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_unpacklo_epi16(a_hi, b_hi), weights));
        s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_unpackhi_epi16(a_hi, b_hi), weights));
      }
      s0 = _mm256_srai_epi32(s0, kBits);
      s1 = _mm256_srai_epi32(s1, kBits);
      s2 = _mm256_srai_epi32(s2, kBits);
      s3 = _mm256_srai_epi32(s3, kBits);
      const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(s0, s1), _mm256_packs_epi32(s2, s3));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), bytes);
    }
    // Handles the bytes left after the last full strip: of 100 bytes, three strips cover 96 and
    // this loop the last 4, with the same rounding and clamping so that no seam shows.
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

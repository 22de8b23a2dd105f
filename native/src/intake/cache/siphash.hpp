// Streaming SipHash-c-d (64-bit output). The rendition cache uses SipHash-1-3 with an all-zero
// key; the 2-4 variant exists for checking the implementation against the reference vectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace albora::intake {

template <int CompressionRounds, int FinalizationRounds>
class SipHasher {
 public:
  explicit SipHasher(std::uint64_t k0 = 0, std::uint64_t k1 = 0);

  void write(std::span<const std::uint8_t> bytes);
  void write(std::string_view text) {
    write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  void write_u8(std::uint8_t v) { write(std::span(&v, 1)); }
  // Integers are fed as their little-endian bytes.
  void write_u32(std::uint32_t v);
  void write_u64(std::uint64_t v);
  void write_u128(unsigned __int128 v);

  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t m);

  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;   // bytes not yet forming a full word
  std::size_t tail_len_ = 0;
  std::uint64_t length_ = 0;  // bytes fed so far
};

using SipHasher13 = SipHasher<1, 3>;
using SipHasher24 = SipHasher<2, 4>;

extern template class SipHasher<1, 3>;
extern template class SipHasher<2, 4>;

}  // namespace albora::intake

/*
 * Hashes a byte stream piece by piece: write packs bytes into 64-bit words, lowest byte first, and
 * passes each full word to compress, which mixes it into the four state words. The integer writers
 * all end in write, so how the input is split across calls does not change the result. finish
 * folds in the leftover bytes and the length.
 */
#include "intake/cache/siphash.hpp"

#include <bit>

namespace albora::intake {

namespace {

void round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = std::rotl(v1, 13);
  v1 ^= v0;
  v0 = std::rotl(v0, 32);
  v2 += v3;
  v3 = std::rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = std::rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = std::rotl(v1, 17);
  v1 ^= v2;
  v2 = std::rotl(v2, 32);
}

}  // namespace

template <int C, int D>
SipHasher<C, D>::SipHasher(std::uint64_t k0, std::uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

template <int C, int D>
void SipHasher<C, D>::compress(std::uint64_t m) {
  v3_ ^= m;
  for (int i = 0; i < C; ++i) round(v0_, v1_, v2_, v3_);
  v0_ ^= m;
}

template <int C, int D>
void SipHasher<C, D>::write(std::span<const std::uint8_t> bytes) {
  length_ += bytes.size();
  for (std::uint8_t b : bytes) {
    tail_ |= std::uint64_t{b} << (8 * tail_len_);
    if (++tail_len_ == 8) {
      compress(tail_);
      tail_ = 0;
      tail_len_ = 0;
    }
  }
}

template <int C, int D>
void SipHasher<C, D>::write_u32(std::uint32_t v) {
  std::uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
  write(bytes);
}

template <int C, int D>
void SipHasher<C, D>::write_u64(std::uint64_t v) {
  std::uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
  write(bytes);
}

template <int C, int D>
void SipHasher<C, D>::write_u128(unsigned __int128 v) {
  write_u64(static_cast<std::uint64_t>(v));
  write_u64(static_cast<std::uint64_t>(v >> 64));
}

template <int C, int D>
std::uint64_t SipHasher<C, D>::finish() const {
  // Working on copies leaves the hasher as it was, so more can be written after a result is taken.
  std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  // tail_ holds at most seven bytes here, leaving the top byte free for the length modulo 256.
  // After the bytes 01 02 03 this is 0x0300000000030201.
  const std::uint64_t last = tail_ | (length_ << 56);
  v3 ^= last;
  for (int i = 0; i < C; ++i) round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xFF;
  for (int i = 0; i < D; ++i) round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

template class SipHasher<1, 3>;
template class SipHasher<2, 4>;

}  // namespace albora::intake

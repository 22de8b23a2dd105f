/*
 * Pins the streaming SipHash hashers to fixed values, then the cache keys and file names built on
 * them. The hash tests cover known outputs, input split over several writes, and the byte order of
 * integers. The key tests rebuild one key by hand from its byte sequence, then check which path
 * spellings share a key and which input changes must alter it. A change to the hash, the sequence
 * or the path handling gives different keys, so entries stored under the old ones would no longer
 * be found.
 */
#include "intake/cache/siphash.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <numeric>
#include <string>
#include <vector>

#include "intake/cache/rendition_cache.hpp"

namespace albora::intake {
namespace {

// Byte i holds i, wrapping to 0 after 255; the lengths used here stay at 64 or below.
std::vector<std::uint8_t> counting_bytes(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), 0);
  return bytes;
}

// The reference SipHash-2-4 vectors: key 00..0f, message 00..(n-1).
TEST(SipHash, MatchesTheReferenceVectorsOfSipHash24) {
  // Key bytes are read little-endian, so 00 to 07 become k0 with 00 as its lowest byte.
  const std::uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
  // SipHash works on 8-byte blocks, so the lengths sit around that boundary: empty, one short of a
  // block, exactly one block, and one short of two.
  const std::pair<std::size_t, std::uint64_t> vectors[] = {
      {0, 0x726fdb47dd0e0e31ULL}, {1, 0x74f839c593dc67fdULL}, {2, 0x0d6c8009d9a94f5aULL},
      {7, 0xab0200f58b01d137ULL}, {8, 0x93f5f5799a932462ULL}, {15, 0xa129ca6149be45e5ULL},
  };
  for (const auto& [length, expected] : vectors) {
    SipHasher24 hasher(k0, k1);
    hasher.write(counting_bytes(length));
    EXPECT_EQ(hasher.finish(), expected) << "length " << length;
  }
}

// SipHash-1-3 with the all-zero key, the cache's variant (values from an independent
// implementation of the same function).
TEST(SipHash, MatchesKnownValuesOfSipHash13WithTheZeroKey) {
  const std::pair<std::string, std::uint64_t> vectors[] = {
      {"a", 0x407448d2b89b1813ULL},
      {"abc", 0xc03bc3a0042630f2ULL},
      {"0123456789abcdef0123", 0x560ed5360a9a319aULL},
  };
  for (const auto& [text, expected] : vectors) {
    SipHasher13 hasher;
    hasher.write(text);
    EXPECT_EQ(hasher.finish(), expected) << text;
  }
  const std::pair<std::size_t, std::uint64_t> counted[] = {
      {8, 0xead411e67ebe2eeaULL}, {15, 0xf30eb725bb91c9eaULL}, {64, 0x75e05fd5bbc870c6ULL}};
  for (const auto& [length, expected] : counted) {
    SipHasher13 hasher;
    hasher.write(counting_bytes(length));
    EXPECT_EQ(hasher.finish(), expected) << "length " << length;
  }
}

TEST(SipHash, StreamingInPiecesEqualsOneWrite) {
  const auto bytes = counting_bytes(37);
  SipHasher13 whole;
  whole.write(bytes);
  // The cuts fall inside, on and just past the first 8-byte block. At 30, six bytes are left
  // pending; the second write completes that block with two and leaves five for the end.
  for (std::size_t cut : {1u, 7u, 8u, 9u, 30u}) {
    SipHasher13 pieces;
    pieces.write(std::span(bytes).first(cut));
    pieces.write(std::span(bytes).subspan(cut));
    EXPECT_EQ(pieces.finish(), whole.finish()) << "cut at " << cut;
  }
}

TEST(SipHash, IntegersAreFedLittleEndian) {
  SipHasher13 a, b;
  // Four bytes are already pending when the 64-bit value arrives, so it straddles two blocks and
  // must still hash like the twelve plain bytes.
  a.write_u32(0x04030201);
  a.write_u64(0x0c0b0a0908070605ULL);
  const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  b.write(bytes);
  EXPECT_EQ(a.finish(), b.finish());
}

CacheKeyInput key_input(std::string_view path) { return {path, 1234, 5678, 400, 0}; }

TEST(CacheKey, IsSipHash13OfTheDocumentedByteSequence) {
  // tag, 0xFF, colour handling, 0xFF, components "photos" and "a.jpg", the running count, size, time, sizes.
  SipHasher13 expected;
  expected.write("renditions-v2");
  expected.write_u8(0xFF);
  expected.write("srgb-perceptual-bpc-1");
  expected.write_u8(0xFF);
  expected.write("photos");
  expected.write("a.jpg");
  // Each component adds its length, then rotates right by two. For 6 then 5 the count goes
  // 0x8000000000000001, then 0xA000000000000001. Lengths 5 and 6 end at 0xD000000000000001, which
  // keeps /photo/sa.jpg apart although its letters run together the same.
  std::uint64_t count = std::rotr(std::uint64_t{6}, 2);
  count = std::rotr(count + 5, 2);
  expected.write_u64(count);
  expected.write_u64(1234);
  expected.write_u128(5678);
  expected.write_u32(400);
  expected.write_u32(0);
  EXPECT_EQ(rendition_cache_key(key_input("/photos/a.jpg")), expected.finish());
}

TEST(CacheKey, PathSpellingsThatNameTheSameComponentsShareAKey) {
  const std::uint64_t plain = rendition_cache_key(key_input("/photos/a.jpg"));
  for (const char* same : {"/photos/./a.jpg", "/photos//a.jpg", "/./photos/a.jpg", "/photos/a.jpg/"}) {
    EXPECT_EQ(rendition_cache_key(key_input(same)), plain) << same;
  }
  // A parent step is not folded away, a leading dot in a name belongs to the name, and a relative
  // path differs from an absolute one.
  for (const char* other : {"/photos/../photos/a.jpg", "/photos/.a.jpg", "/photo/sa.jpg", "./photos/a.jpg"}) {
    EXPECT_NE(rendition_cache_key(key_input(other)), plain) << other;
  }
}

TEST(CacheKey, EveryInputChangesTheKey) {
  const CacheKeyInput base = key_input("/p.jpg");
  const std::uint64_t key = rendition_cache_key(base);
  // Each round starts again from base, so exactly one field differs whenever the keys are
  // compared.
  CacheKeyInput changed = base;
  changed.size = 1235;
  EXPECT_NE(rendition_cache_key(changed), key);
  changed = base;
  changed.modified_ns = 5679;
  EXPECT_NE(rendition_cache_key(changed), key);
  changed = base;
  changed.thumb_max = 401;
  EXPECT_NE(rendition_cache_key(changed), key);
  changed = base;
  changed.display_max = 1400;
  EXPECT_NE(rendition_cache_key(changed), key);
}

TEST(CacheKey, EntryAndTemporaryNames) {
  EXPECT_EQ(cache_entry_name(0x00c0ffee00c0ffeeULL), "00c0ffee00c0ffee.bin");
  EXPECT_EQ(cache_entry_name(0), "0000000000000000.bin");
  const std::string first = cache_temporary_name(0x00c0ffee00c0ffeeULL);
  const std::string second = cache_temporary_name(0x00c0ffee00c0ffeeULL);
  const std::string prefix = "00c0ffee00c0ffee." + std::to_string(::getpid()) + ".";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // process id and a part that varies per call keep writers of the same key from sharing a
  // temporary file.
  EXPECT_EQ(first.rfind(prefix, 0), 0u) << first;
  EXPECT_TRUE(first.ends_with(".tmp")) << first;
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace albora::intake

// The JPEG encoder when memory runs out midway. This test program replaces malloc and realloc
// so that one thread's large allocations can be made to fail; it runs alone for that reason.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "intake/encoders/image_encoder.hpp"

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_realloc(void* pointer, std::size_t size);
extern "C" void __libc_free(void* pointer);

namespace {

// Allocations of at least this many bytes fail on this thread.
thread_local std::size_t t_fail_from = std::numeric_limits<std::size_t>::max();

// While watching, this thread's freed blocks are remembered (and kept from the allocator), so
// that freeing one of them again is counted instead of corrupting the heap.
thread_local bool t_watching = false;
thread_local void* t_freed[4096];
thread_local std::size_t t_freed_count = 0;
thread_local int t_double_frees = 0;

void forget_freed(void* pointer) {
  for (std::size_t i = 0; i < t_freed_count; ++i) {
    if (t_freed[i] == pointer) t_freed[i] = nullptr;
  }
}

bool was_freed(void* pointer) {
  for (std::size_t i = 0; i < t_freed_count; ++i) {
    if (t_freed[i] == pointer) return true;
  }
  return false;
}

}  // namespace

extern "C" void* malloc(std::size_t size) {
  if (size >= t_fail_from) return nullptr;
  void* pointer = __libc_malloc(size);
  if (t_watching) forget_freed(pointer);
  return pointer;
}

extern "C" void* realloc(void* pointer, std::size_t size) {
  if (size >= t_fail_from) return nullptr;
  void* moved = __libc_realloc(pointer, size);
  if (t_watching) forget_freed(moved);
  return moved;
}

extern "C" void free(void* pointer) {
  if (!pointer) return;
  if (t_watching) {
    if (was_freed(pointer)) {
      ++t_double_frees;
      return;
    }
    if (t_freed_count < std::size(t_freed)) {
      t_freed[t_freed_count++] = pointer;
      return;  // kept until the watch ends, so the address is not handed out again
    }
  }
  __libc_free(pointer);
}

namespace {

void start_watching() {
  t_freed_count = 0;
  t_double_frees = 0;
  t_watching = true;
}

int stop_watching() {
  t_watching = false;
  for (std::size_t i = 0; i < t_freed_count; ++i) {
    if (t_freed[i]) __libc_free(t_freed[i]);
  }
  t_freed_count = 0;
  return t_double_frees;
}

}  // namespace

namespace albora::intake {
namespace {

// Noise compresses badly, so the file outgrows the output buffer several times over.
TEST(JpegEncoderMemory, AFailedGrowthOfTheOutputIsAnErrorText) {
  const Image noise = test::random_image(512, 512, 3, 7);
  std::vector<std::uint8_t> out;
  encode_jpeg(noise, 87, out);
  ASSERT_GT(out.size(), std::size_t{300} << 10);

  std::vector<std::uint8_t> failed;
  failed.reserve(out.size());
  std::string error;
  start_watching();
  t_fail_from = std::size_t{256} << 10;
  try {
    encode_jpeg(noise, 87, failed);
  } catch (const DecodeError& e) {
    error = e.what();
  }
  t_fail_from = std::numeric_limits<std::size_t>::max();
  EXPECT_EQ(stop_watching(), 0) << "a block was freed twice";
  EXPECT_EQ(error.rfind("JPEG encoder: ", 0), 0u) << error;
  EXPECT_TRUE(failed.empty());

  // Nothing was left behind half-freed: the next encode gives the same file.
  std::vector<std::uint8_t> again;
  encode_jpeg(noise, 87, again);
  EXPECT_EQ(again, out);
}

}  // namespace
}  // namespace albora::intake

#include "intake/decoders/decode_memory_budget.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fixtures.hpp"
#include "intake/image.hpp"
#include "intake/rendition_bundle.hpp"

namespace albora::intake {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

void wait_until_waiting(const MemoryBudget& budget, std::size_t count) {
  while (budget.waiting() < count) std::this_thread::yield();
}

TEST(MemoryBudget, ARequestWaitsForRoomThenGoesAhead) {
  MemoryBudget budget(100);
  budget.acquire(60);
  std::atomic<bool> acquired{false};
  std::thread second([&] {
    budget.acquire(60);
    acquired = true;
  });
  wait_until_waiting(budget, 1);
  EXPECT_FALSE(acquired);
  EXPECT_EQ(budget.in_use(), 60u);
  budget.release(60);
  second.join();
  EXPECT_TRUE(acquired);
  EXPECT_EQ(budget.in_use(), 60u);
}

// A large request is not overtaken for ever by small ones that would fit beside the holder.
TEST(MemoryBudget, RequestsAreServedInTheirOrder) {
  MemoryBudget budget(100);
  budget.acquire(50);
  std::atomic<bool> large_done{false}, small_done{false};
  std::thread large([&] {
    budget.acquire(80);
    large_done = true;
  });
  wait_until_waiting(budget, 1);
  std::thread small([&] {
    budget.acquire(10);
    small_done = true;
  });
  wait_until_waiting(budget, 2);
  EXPECT_FALSE(small_done);
  budget.release(50);
  large.join();
  EXPECT_TRUE(large_done);
  budget.release(80);
  small.join();
  EXPECT_TRUE(small_done);
}

TEST(MemoryBudget, ARequestLargerThanTheWholeBudgetFailsAtOnce) {
  MemoryBudget budget(kGiB);
  try {
    budget.acquire(kGiB + 512 * kMiB);
    FAIL() << "no error";
  } catch (const DecodeError& e) {
    EXPECT_STREQ(e.what(),
                 "The image needs 1536 MiB of memory to decode, more than the 1024 MiB that all photo decoding "
                 "may use at once");
  }
  EXPECT_EQ(budget.in_use(), 0u);
}

TEST(MemoryBudget, SizedFromThePhysicalMemoryAndTheAddressSpaceLimit) {
  struct Case {
    std::uint64_t physical, address_space, budget;
  };
  const Case cases[] = {
      {16 * kGiB, 0, 4 * kGiB},          // a quarter
      {2 * kGiB, 0, kGiB},               // at least 1 GiB
      {128 * kGiB, 0, 8 * kGiB},         // at most 8 GiB
      {16 * kGiB, 2 * kGiB, kGiB},       // half an address-space limit
      {16 * kGiB, 64 * kGiB, 4 * kGiB},  // a limit above the rest changes nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_memory_budget_for(c.physical, c.address_space), c.budget) << c.physical << " " << c.address_space;
  }
}

// A request holds its source and its decode from the scope's budget, and gives all of it back.
TEST(DecodeMemoryScope, ARequestHoldsItsDecodeUntilItEnds) {
  const test::FileBytes png = test::make_png(test::random_image(64, 64, 3, 5));
  MemoryBudget budget(kGiB);
  {
    DecodeMemoryScope scope(budget);
    const auto bundle = build_rendition_bundle(png, 32, 0);
    ASSERT_TRUE(bundle.ok()) << bundle.error();
    EXPECT_EQ(budget.in_use(), png.size() + 64 * 64 * 8);
  }
  EXPECT_EQ(budget.in_use(), 0u);
}

TEST(DecodeMemoryScope, ARequestWaitsWhileOthersHoldTheBudget) {
  const test::FileBytes png = test::make_png(test::random_image(64, 64, 3, 5));
  MemoryBudget budget(64 * 64 * 8 + png.size());
  budget.acquire(budget.capacity() - 100);  // another request's decode
  std::atomic<bool> finished{false};
  std::thread request([&] {
    DecodeMemoryScope scope(budget);
    const auto bundle = build_rendition_bundle(png, 32, 0);
    EXPECT_TRUE(bundle.ok()) << bundle.error();
    finished = true;
  });
  wait_until_waiting(budget, 1);
  EXPECT_FALSE(finished);
  budget.release(budget.capacity() - 100);
  request.join();
  EXPECT_TRUE(finished);
  EXPECT_EQ(budget.in_use(), 0u);
}

TEST(DecodeMemoryScope, ARequestLargerThanTheBudgetFailsWithItsText) {
  const test::FileBytes png = test::make_png(test::random_image(64, 64, 3, 5));
  MemoryBudget budget(16 * 1024);
  DecodeMemoryScope scope(budget);
  const auto bundle = build_rendition_bundle(png, 32, 0);
  ASSERT_FALSE(bundle.ok());
  EXPECT_EQ(bundle.error().rfind("The image needs ", 0), 0u) << bundle.error();
}

// JPEG header of a 16 x 16 photo rewritten to claim width x height: the entropy data runs out
// at once and the decoder fills the rest, so the file stays tiny.
test::FileBytes claiming(test::FileBytes jpeg, std::uint16_t width, std::uint16_t height) {
  for (std::size_t at = 2; at + 9 < jpeg.size();) {
    const std::uint8_t marker = jpeg[at + 1];
    if (marker == 0xC0 || marker == 0xC2) {
      jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[at + 6] = static_cast<std::uint8_t>(height);
      jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[at + 8] = static_cast<std::uint8_t>(width);
      return jpeg;
    }
    at += 2 + ((jpeg[at + 2] << 8) | jpeg[at + 3]);
  }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// The entropy-coded bytes of the first scan set to zero: in a DC scan with the standard
// tables that is "no change" for every block, so the data stays valid however many blocks the
// header claims (the padding bits at its end would otherwise make a code that does not exist).
test::FileBytes zero_first_scan(test::FileBytes jpeg) {
  std::size_t at = 2;
  while (!(jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA)) at += 2 + ((jpeg[at + 2] << 8) | jpeg[at + 3]);
  for (at += 2 + ((jpeg[at + 2] << 8) | jpeg[at + 3]); !(jpeg[at] == 0xFF && jpeg[at + 1] != 0x00); ++at) {
    jpeg[at] = 0;
  }
  return jpeg;
}

// 300 megapixels is above the full-size limit, but a thumbnail decodes it at 1/8: 3750 x 1250.
TEST(ScaledJpeg, APanoramaIsCheckedAtTheSizeDecoded) {
  for (const bool progressive : {false, true}) {
    test::FileBytes jpeg = claiming(
        test::make_jpeg(test::gradient_image(16, 16), {.components = 1, .progressive = progressive}), 30000, 10000);
    if (progressive) jpeg = zero_first_scan(std::move(jpeg));
    RenditionTrace trace;
    const auto bundle = build_rendition_bundle(jpeg, 400, 0, &trace);
    ASSERT_TRUE(bundle.ok()) << bundle.error();
    EXPECT_TRUE(trace.fast_path);
    EXPECT_EQ(trace.idct_scale, 1);
    EXPECT_EQ(trace.dc_only, progressive);
    EXPECT_EQ(trace.decoded_width, 3750u);
    EXPECT_EQ(trace.decoded_height, 1250u);
  }
  // At full size it is still too large.
  const auto display = build_rendition_bundle(
      claiming(test::make_jpeg(test::gradient_image(16, 16), {.components = 1}), 30000, 10000), 400, 65535);
  ASSERT_FALSE(display.ok());
  EXPECT_EQ(display.error(), "The image is too large: 30000 x 10000 pixels exceeds the limit of 268435456 pixels");
}

}  // namespace
}  // namespace albora::intake

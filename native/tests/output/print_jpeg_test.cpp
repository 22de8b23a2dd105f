/*
 * Sends four-byte pixels with size, quality and density headers through a command table to
 * encode_print_jpeg, then checks either the bytes of the returned JPEG or the exact error text.
 * The fixture registers the command for each test, so header parsing, the size check and the
 * encoder run together. Chroma sampling is read back from the encoded file's own frame header.
 */
#include <gtest/gtest.h>

#include "output/print_jpeg_command.hpp"
#include "platform/scripted_platform.hpp"
#include "shell/services.hpp"
#include "test_support.hpp"

namespace albora {
namespace {

using testing::body_call;

// Sampling factors of each component in the first baseline frame header (SOF0).
std::vector<int> sampling_factors(const Bytes& jpeg) {
  // The scan starts after the two-byte start-of-image marker. With the marker at i, the component
  // count is at i + 9 and each component takes three bytes (id, sampling, table), so component c
  // has its sampling byte at i + 11 + 3c. Without an SOF0 marker the list is empty and the
  // comparison fails.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
      const int components = jpeg[i + 9];
      std::vector<int> out;
      for (int c = 0; c < components; ++c) out.push_back(jpeg[i + 11 + 3 * c]);
      return out;
    }
  }
  return {};
}

class PrintJpegTest : public ::testing::Test {
 protected:
  PrintJpegTest() { register_print_jpeg_command(table); }
  Reply encode(Bytes pixels, std::map<std::string, std::string> headers) {
    return table.dispatch(body_call("encode_print_jpeg", std::move(pixels), std::move(headers)), services);
  }
  static Bytes stripes(std::uint32_t w, std::uint32_t h) {
    Bytes out(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < out.size(); i += 4) {
      const bool red = (i / 4) % 2 == 0;  // one-pixel colour stripes: lost with halved chroma
      out[i] = red ? 255 : 0;
      out[i + 1] = 0;
      out[i + 2] = red ? 0 : 255;
      out[i + 3] = 255;
    }
    return out;
  }

  ScriptedPlatform platform;
  Services services{platform};
  CommandTable table;
};

TEST_F(PrintJpegTest, FullChromaAndThePrintDensityAtEveryQuality) {
  for (const char* quality : {"100", "95", "92"}) {
    Reply r = encode(stripes(16, 8), {{"x-width", "16"}, {"x-height", "8"}, {"x-quality", quality}, {"x-dpi", "300"}});
    ASSERT_TRUE(r.is_bytes()) << r.error();
    const Bytes& jpeg = r.bytes();
    ASSERT_GT(jpeg.size(), 20u);
    EXPECT_EQ(Bytes(jpeg.begin(), jpeg.begin() + 4), (Bytes{0xff, 0xd8, 0xff, 0xe0})) << quality;
    EXPECT_EQ(std::string(jpeg.begin() + 6, jpeg.begin() + 10), "JFIF");
    // Unit 1 is dots per inch, and 0x01 0x2c is 256 + 44 = 300, once for each axis.
    EXPECT_EQ(Bytes(jpeg.begin() + 13, jpeg.begin() + 18), (Bytes{1, 1, 0x2c, 1, 0x2c})) << quality;
    EXPECT_EQ(sampling_factors(jpeg), (std::vector<int>{0x11, 0x11, 0x11})) << quality;
  }
}

TEST_F(PrintJpegTest, RefusesPixelsThatDoNotMatchTheSize) {
  const std::map<std::string, std::string> good{{"x-width", "16"}, {"x-height", "8"}, {"x-quality", "100"}, {"x-dpi", "300"}};
  EXPECT_EQ(encode(stripes(16, 7), good).error(), "pixel data does not match 16 × 8");
  struct Case {
    const char* header;
    const char* value;
  };
  // Each case spoils one header of a good set, so the error can only name that one. 70000 does not
  // fit the 16-bit density field of JFIF.
  for (const Case c : {Case{"x-width", "0"}, Case{"x-width", "16px"}, Case{"x-height", ""}, Case{"x-quality", "101"},
                       Case{"x-dpi", "0"}, Case{"x-dpi", "70000"}}) {
    auto headers = good;
    headers[c.header] = c.value;
    EXPECT_EQ(encode(stripes(16, 8), headers).error(), std::string("invalid header ") + c.header) << c.value;
  }
  EXPECT_EQ(table.dispatch(testing::json_call("encode_print_jpeg"), services).error(), "expected binary body");
}

}  // namespace
}  // namespace albora

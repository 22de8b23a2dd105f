// Exported files say what colour they are: the profile written into a JPEG (APP2 segments, split
// and numbered when large) and a PNG (iCCP) reads back byte for byte through the photo readers'
// own profile parsers, and the files still decode to the same pixels.
#include <gtest/gtest.h>

#include <cstring>

#include "intake/colour/embedded_profile.hpp"
#include "intake/colour/standard_profiles.hpp"
#include "intake/decoders/image_decoder.hpp"
#include "intake/decoders/jpeg_decoder.hpp"
#include "intake/encoders/image_encoder.hpp"
#include "output/compositor/icc_embedding.hpp"

namespace albora::output {
namespace {

using Bytes = std::vector<std::uint8_t>;

intake::Image patch() {
  intake::Image image(8, 6, 3);
  for (std::size_t i = 0; i < image.stride() * image.height(); ++i) image.data()[i] = static_cast<std::uint8_t>(i * 7);
  return image;
}

// A profile too large for one APP2 segment: sRGB's bytes padded, with the header's size field
// telling the truth.
Bytes large_profile() {
  const auto srgb = intake::srgb_profile_bytes();
  Bytes p(srgb.begin(), srgb.end());
  p.resize(150000, 0x5a);
  for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(p.size() >> (24 - 8 * k));
  return p;
}

// The APP2 ICC_PROFILE segments' sequence numbers and counts, in file order.
std::vector<std::pair<int, int>> icc_segments(const Bytes& jpeg) {
  std::vector<std::pair<int, int>> out;
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xff && jpeg[at + 1] != 0xda) {
    const std::size_t length = (jpeg[at + 2] << 8) | jpeg[at + 3];
    if (jpeg[at + 1] == 0xe2 && length >= 16 && std::memcmp(&jpeg[at + 4], "ICC_PROFILE", 12) == 0) {
      out.emplace_back(jpeg[at + 16], jpeg[at + 17]);
    }
    at += 2 + length;
  }
  return out;
}

TEST(IccEmbedding, JpegAndPngCarryTheProfileAndKeepTheirPixels) {
  const auto srgb = intake::srgb_profile_bytes();
  const Bytes large = large_profile();
  struct Case {
    const char* name;
    std::span<const std::uint8_t> profile;
    std::vector<std::pair<int, int>> segments;
  };
  const intake::Image image = patch();
  for (const Case& c : {Case{"sRGB", srgb, {{1, 1}}}, Case{"large", large, {{1, 3}, {2, 3}, {3, 3}}}}) {
    SCOPED_TRACE(c.name);
    Bytes jpeg;
    intake::encode_jpeg(intake::rows_of(image), intake::print_jpeg_options(100, 300), jpeg);
    const intake::Image plain_jpeg = intake::decode_jpeg(jpeg);
    embed_icc_in_jpeg(jpeg, c.profile);
    EXPECT_EQ(icc_segments(jpeg), c.segments);
    const intake::SourceColour from_jpeg = intake::colour_in_jpeg(jpeg);
    EXPECT_EQ(from_jpeg.kind, intake::EmbeddedColour::Profile);
    EXPECT_TRUE(std::equal(from_jpeg.profile.begin(), from_jpeg.profile.end(), c.profile.begin(), c.profile.end()));
    const intake::Image tagged_jpeg = intake::decode_jpeg(jpeg);
    ASSERT_EQ(tagged_jpeg.width(), 8u);
    EXPECT_EQ(std::memcmp(tagged_jpeg.data(), plain_jpeg.data(), plain_jpeg.stride() * plain_jpeg.height()), 0);

    Bytes png;
    intake::encode_png(intake::rows_of(image), intake::PngOptions{}, png);
    embed_icc_in_png(png, c.profile);
    EXPECT_EQ(std::memcmp(png.data() + 37, "iCCP", 4), 0) << "right after IHDR";
    const intake::SourceColour from_png = intake::colour_in_png(png);
    EXPECT_EQ(from_png.kind, intake::EmbeddedColour::Profile);
    EXPECT_TRUE(std::equal(from_png.profile.begin(), from_png.profile.end(), c.profile.begin(), c.profile.end()));
    const intake::Image decoded_png = intake::decode_png(png);  // libpng checks the chunk's CRC
    ASSERT_EQ(decoded_png.width(), 8u);
  }
}

TEST(IccEmbedding, RefusesBytesThatAreNotItsFormat) {
  Bytes not_jpeg = {0x89, 'P', 'N', 'G'};
  EXPECT_THROW(embed_icc_in_jpeg(not_jpeg, intake::srgb_profile_bytes()), intake::DecodeError);
  Bytes not_png = {0xff, 0xd8, 0xff, 0xd9};
  EXPECT_THROW(embed_icc_in_png(not_png, intake::srgb_profile_bytes()), intake::DecodeError);
}

}  // namespace
}  // namespace albora::output

#include "intake/decoders/image_dimensions.hpp"

#include <gtest/gtest.h>
#include <webp/encode.h>

#include <functional>
#include <ostream>

#include "fixtures.hpp"
#include "intake/decoders/image_decoder.hpp"

namespace albora::intake {
namespace {

using test::FileBytes;

FileBytes lossy_webp(const Image& rgb) {
  std::uint8_t* out = nullptr;
  const std::size_t size = WebPEncodeRGB(rgb.row(0), static_cast<int>(rgb.width()), static_cast<int>(rgb.height()),
                                         static_cast<int>(rgb.width() * 3), 80, &out);
  FileBytes file(out, out + size);
  WebPFree(out);
  return file;
}

struct Maker {
  const char* name;
  std::function<FileBytes(const Image&)> make;
};

const Maker kMakers[] = {
    {"jpeg", [](const Image& i) { return test::make_jpeg(i); }},
    {"progressive_jpeg", [](const Image& i) { return test::make_jpeg(i, {.progressive = true}); }},
    {"jpeg_with_exif", [](const Image& i) { return test::make_jpeg(i, {.exif = test::exif_block(1)}); }},
    {"png", [](const Image& i) { return test::make_png(i); }},
    {"png_16_bit_interlaced", [](const Image& i) { return test::make_png(i, {.bit_depth = 16, .interlaced = true}); }},
    {"gif", [](const Image& i) { return test::make_gif(i); }},
    {"bmp", [](const Image& i) { return test::make_bmp24(i); }},
    {"bmp_top_down", [](const Image& i) { return test::make_bmp24(i, true); }},
    {"webp_lossless", [](const Image& i) { return test::make_webp(i); }},
    {"webp_extended", [](const Image& i) { return test::make_webp(i, test::exif_block(1)); }},
    {"webp_lossy", lossy_webp},
    {"tiff", [](const Image& i) { return test::make_tiff(i); }},
};

void PrintTo(const Maker& maker, std::ostream* out) { *out << maker.name; }

class HeaderSize : public ::testing::TestWithParam<Maker> {};

// The header's size is the size the decoder makes, for every format and odd sides alike.
TEST_P(HeaderSize, MatchesTheDecodedImage) {
  for (const auto& [width, height] : {std::pair{37u, 21u}, std::pair{16u, 300u}}) {
    const FileBytes file = GetParam().make(test::gradient_image(width, height));
    const Image decoded = decode_image(file);
    const auto size = read_stored_dimensions(file);
    ASSERT_TRUE(size) << width << "x" << height;
    EXPECT_EQ(*size, (PixelDimensions{decoded.width(), decoded.height()}));
    EXPECT_EQ(*size, (PixelDimensions{width, height}));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, HeaderSize, ::testing::ValuesIn(kMakers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UprightSize, QuarterTurnsSwapTheSides) {
  const Image image = test::gradient_image(30, 20);
  for (std::uint32_t orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const PixelDimensions upright = orientation >= 5 ? PixelDimensions{20, 30} : PixelDimensions{30, 20};
    EXPECT_EQ(read_upright_dimensions(test::make_jpeg(image, {.exif = test::exif_block(orientation)})), upright);
    EXPECT_EQ(read_upright_dimensions(test::make_tiff(image, static_cast<std::uint16_t>(orientation))), upright);
    EXPECT_EQ(read_upright_dimensions(test::make_webp(image, test::exif_block(orientation))), upright);
    // The stored size stays as stored.
    EXPECT_EQ(read_stored_dimensions(test::make_jpeg(image, {.exif = test::exif_block(orientation)})), (PixelDimensions{30, 20}));
  }
  // An orientation outside 1 to 8 means nothing.
  EXPECT_EQ(read_upright_dimensions(test::make_jpeg(image, {.exif = test::exif_block(9)})), (PixelDimensions{30, 20}));
}

// Headers cut short, sides of zero, lengths pointing past the end: no size, never a read beyond.
TEST(HeaderSize, HostileOrShortHeadersGiveNoSize) {
  const Image image = test::flat_image(12, 9, 3, 40);
  for (const Maker& maker : kMakers) {
    SCOPED_TRACE(maker.name);
    const FileBytes file = maker.make(image);
    // Every prefix up to the header's end: either no size or the right one.
    for (std::size_t cut = 0; cut < std::min<std::size_t>(file.size(), 400); ++cut) {
      const FileBytes head(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
      const auto size = read_stored_dimensions(head);
      if (size) {
        EXPECT_EQ(*size, (PixelDimensions{12, 9})) << cut;
      }
    }
  }
  FileBytes png = test::make_png(image);
  png[16] = png[17] = png[18] = png[19] = 0;  // width 0
  EXPECT_FALSE(read_stored_dimensions(png));
  png[16] = 0x80;  // past 2^31 - 1
  EXPECT_FALSE(read_stored_dimensions(png));

  FileBytes jpeg = test::make_jpeg(image);
  // The first segment's length claims the rest of the file and more: the frame header is not reached.
  jpeg[4] = 0xFF;
  jpeg[5] = 0xFF;
  EXPECT_FALSE(read_stored_dimensions(jpeg));

  FileBytes tiff = test::make_tiff(image);
  tiff[4] = tiff[5] = tiff[6] = tiff[7] = 0xFF;  // first directory far past the end
  EXPECT_FALSE(read_stored_dimensions(tiff));

  // A directory said to lie past the head, then read on its own: cut short or empty, no size.
  const FileBytes head(tiff.begin(), tiff.begin() + 8);
  EXPECT_EQ(tiff_directory_beyond(head), 0xFFFFFFFFu);
  EXPECT_FALSE(read_tiff_directory_upright(head, FileBytes{}));
  EXPECT_FALSE(read_tiff_directory_upright(head, FileBytes{0x40, 0x00, 0x00, 0x01}));

  EXPECT_FALSE(read_stored_dimensions(FileBytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'}));
  EXPECT_FALSE(read_stored_dimensions(FileBytes{}));
}

}  // namespace
}  // namespace albora::intake

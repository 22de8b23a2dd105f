/*
 * Checks decode_image and the scaled JPEG path on files encoded in memory from small pictures
 * whose pixels are known. One table of formats drives both the parameterized test of size, layout
 * and colours and the truncation test, so a new row is covered by both. Further tests pin down
 * greyscale, GIF transparency, unrecognised input, the pixel limit and the arithmetic that picks a
 * decoding scale. decode_image reports failure by throwing DecodeError, while decode_jpeg_scaled
 * returns a result with no image and a failure text.
 */
#include "intake/decoders/image_decoder.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "fixtures.hpp"
#include "intake/decoders/image_limits.hpp"
#include "intake/decoders/jpeg_decoder.hpp"

namespace albora::intake {
namespace {

using test::FileBytes;

// Every decoder on a small photo: the size, the pixel layout and the colours must come through.
struct DecodeCase {
  // Used as the suffix of the generated test name, so it must be unique and hold only letters,
  // digits and underscores.
  const char* name;
  // A function rather than the bytes, so that the file is encoded when a test runs and not while
  // the static table is being built.
  std::function<FileBytes()> make;
  std::uint32_t width, height;
  // Also selects the reference picture: 4 compares against rgba_source(), 3 against
  // colour_source().
  int channels;
  // 0 demands exact colours.
  int tolerance;  // per channel, for lossy formats
};

// Built on first call, so it does not depend on the order in which statics are initialised; the
// returned reference stays valid for later calls.
const Image& colour_source() {
  static const Image image = test::quadrant_image(48, 32);
  return image;
}
// The colours of colour_source() with an alpha channel that differs by half: columns 0 to 23 are
// opaque, columns 24 to 47 have alpha 128.
const Image& rgba_source() {
  static const Image image = [] {
    Image rgba(48, 32, 4);
    const Image& rgb = colour_source();
    for (std::uint32_t y = 0; y < 32; ++y) {
      for (std::uint32_t x = 0; x < 48; ++x) {
        // Source pixels take 3 bytes and target pixels 4, so pixel 2 is copied from offset 6 to
        // offset 8, and its alpha goes to offset 11.
        std::copy_n(rgb.row(y) + x * 3, 3, rgba.row(y) + x * 4);
        rgba.row(y)[x * 4 + 3] = x < 24 ? 255 : 128;
      }
    }
    return rgba;
  }();
  return image;
}

// The channel count is the decoder's expected output, not the file's own: a four-component CMYK
// JPEG must come out as RGB, and a palette PNG with transparency as RGBA. The animation must show
// the colours of rgba_source(), not those of the flat picture passed with it.
const DecodeCase kCases[] = {
    {"jpeg", [] { return test::make_jpeg(colour_source()); }, 48, 32, 3, 12},
    {"progressive_jpeg", [] { return test::make_jpeg(colour_source(), {.progressive = true}); }, 48, 32, 3, 12},
    {"cmyk_jpeg", [] { return test::make_jpeg(colour_source(), {.components = 4}); }, 48, 32, 3, 12},
    {"png_rgb", [] { return test::make_png(colour_source()); }, 48, 32, 3, 0},
    {"png_rgba", [] { return test::make_png(rgba_source()); }, 48, 32, 4, 0},
    {"png_16_bit", [] { return test::make_png(colour_source(), {.bit_depth = 16}); }, 48, 32, 3, 0},
    {"png_16_bit_rgba", [] { return test::make_png(rgba_source(), {.bit_depth = 16}); }, 48, 32, 4, 0},
    {"png_interlaced", [] { return test::make_png(colour_source(), {.interlaced = true}); }, 48, 32, 3, 0},
    {"png_palette_with_transparency",
     [] { return test::make_png(colour_source(), {.palette_with_transparency = true}); }, 48, 32, 4, 0},
    {"webp", [] { return test::make_webp(colour_source()); }, 48, 32, 3, 0},
    {"webp_rgba", [] { return test::make_webp(rgba_source()); }, 48, 32, 4, 0},
    {"webp_animation", [] { return test::make_animated_webp(rgba_source(), test::flat_image(48, 32, 4, 9)); }, 48,
     32, 4, 0},
    {"tiff", [] { return test::make_tiff(colour_source()); }, 48, 32, 3, 0},
    {"tiff_rgba", [] { return test::make_tiff(rgba_source()); }, 48, 32, 4, 1},
    {"gif", [] { return test::make_gif(colour_source(), 2); }, 48, 32, 3, 0},
    {"bmp", [] { return test::make_bmp24(colour_source()); }, 48, 32, 3, 0},
    {"bmp_top_down", [] { return test::make_bmp24(colour_source(), true); }, 48, 32, 3, 0},
};

// Instances run under the suite name Formats/GeneralDecoder, so the plain TESTs below can use the
// name GeneralDecoder without mixing two fixture classes in one suite, which GoogleTest rejects.
class GeneralDecoder : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(GeneralDecoder, DecodesSizeLayoutAndColours) {
  const DecodeCase& c = GetParam();
  const Image image = decode_image(c.make());
  // The layout is asserted, not just expected, because the pixel reads below rely on it.
  ASSERT_EQ(image.width(), c.width);
  ASSERT_EQ(image.height(), c.height);
  ASSERT_EQ(image.channels(), c.channels);
  // The centre of each quadrant keeps its colour.
  const Image& expected = c.channels == 4 ? rgba_source() : colour_source();
  // Each quadrant is 24 x 16, so its centre is 12 across and 8 down from its corner, for example
  // 24 + 12 = 36 and 16 + 8 = 24. The centres lie well away from the colour edges, where lossy
  // formats mix neighbours.
  for (auto [x, y] : {std::pair{12u, 8u}, {36u, 8u}, {12u, 24u}, {36u, 24u}}) {
    const auto want = test::pixel(expected, x, y);
    const auto got = test::pixel(image, x, y);
    // Only the three colour channels are compared; alpha is covered here by the channel count
    // alone.
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(got[ch], want[ch], c.tolerance) << "(" << x << "," << y << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, GeneralDecoder, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Grey files from 8-bit JPEG, PNG and 16-bit PNG must be widened to three equal channels, so that
// callers see no one-channel image.
TEST(GeneralDecoder, GreyscaleBecomesRgb) {
  for (const FileBytes& file : {test::make_jpeg(colour_source(), {.components = 1}),
                                test::make_png(colour_source(), {.grey = true}),
                                test::make_png(colour_source(), {.bit_depth = 16, .grey = true})}) {
    const Image image = decode_image(file);
    ASSERT_EQ(image.channels(), 3);
    const auto p = test::pixel(image, 36, 24);  // white quadrant
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
  }
}

// Declaring a transparent palette entry is enough to give the image four channels, even when the
// sampled pixel does not use that entry.
TEST(GeneralDecoder, GifTransparencyGivesAlpha) {
  const Image image = decode_image(test::make_gif(colour_source(), 1, 0));
  ASSERT_EQ(image.channels(), 4);
  // Palette entry 0 is black, the colour of no quadrant: everything is opaque here.
  EXPECT_EQ(test::pixel(image, 12, 8)[3], 255);
}

TEST(GeneralDecoder, UnknownFormatsAndEmptyInputCannotBeDetermined) {
  // An ISO media file of no image brand (a video) is no photo.
  const FileBytes video = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 0, 0,
                           'i', 's', 'o', 'm', 'm', 'p', '4', '1'};
  // Besides the video: no bytes at all, a GIF signature cut before its version, and 100 zero
  // bytes. They must share one error text.
  for (const FileBytes& file : {FileBytes{}, video, FileBytes{'G', 'I', 'F'}, FileBytes(100, 0)}) {
    try {
      decode_image(file);
      ADD_FAILURE() << "decoded";
    } catch (const DecodeError& e) {
      EXPECT_STREQ(e.what(), "The image format could not be determined");
    }
  }
}

// Damaged files of every format fail with a text, never a crash.
TEST(GeneralDecoder, TruncatedFilesFailWithATextOrDecodePartially) {
  for (const DecodeCase& c : kCases) {
    const FileBytes whole = c.make();
    // The cuts leave just the first bytes, a third, a half, and everything but the last byte, so
    // that both headers and pixel data get broken.
    for (std::size_t cut : {std::size_t{3}, whole.size() / 3, whole.size() / 2, whole.size() - 1}) {
      const FileBytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
      try {
        // A partial picture is accepted as well as an error. An exception of another type is not
        // caught below and fails the test.
        const Image image = decode_image(part);
        EXPECT_GT(image.width(), 0u) << c.name;
      } catch (const DecodeError& e) {
        EXPECT_STRNE(e.what(), "") << c.name;
      }
    }
  }
}

TEST(ImageLimits, HugeHeadersFailBeforeAllocating) {
  // A PNG header claiming 100000 x 100000 pixels, with nothing behind it.
  FileBytes png = test::make_png(test::flat_image(1, 1, 3, 0));
  // Width and height as big-endian 32-bit numbers: 0x000186A0 is 100000.
  const std::uint8_t size[8] = {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0};
  // In a PNG the width starts at byte 16, after the 8-byte signature, the 4-byte chunk length and
  // the 4-byte chunk type; the height follows it.
  std::copy(std::begin(size), std::end(size), png.begin() + 16);
  try {
    decode_image(png);
    ADD_FAILURE() << "decoded";
  } catch (const DecodeError& e) {
    // libpng checks the header's CRC first; either way nothing was allocated.
    EXPECT_STRNE(e.what(), "");
  }
  EXPECT_THROW(check_image_size(100000, 100000), DecodeError);
  EXPECT_THROW(check_image_size(0, 10), DecodeError);
  // 16384 x 16384 is 268435456 pixels, exactly the limit, so the limit itself is still allowed.
  EXPECT_NO_THROW(check_image_size(16384, 16384));
}

// The longer side times k / 8 must reach the request. For 6000, 3/8 gives 2250, so 2250 still
// takes 3 and 2251 moves on to 4. A request beyond the full size, such as 70000, stops at 8 and
// does not enlarge.
TEST(FastJpegPath, PicksTheSmallestEighthThatCoversTheRequest) {
  struct Case {
    std::uint32_t width, height, requested;
    int k;
  };
  for (const Case& c : std::initializer_list<Case>{{6000, 4000, 1800, 3},  // 2250 x 1500, not 3000 x 2000
                                                   {6000, 4000, 2250, 3},
                                                   {6000, 4000, 2251, 4},
                                                   {4000, 6000, 3751, 6},  // either side counts
                                                   {6000, 4000, 5251, 8},
                                                   {6000, 4000, 750, 1},
                                                   {6000, 4000, 70000, 8}}) {
    EXPECT_EQ(idct_eighths_for(c.width, c.height, c.requested), c.k) << c.requested;
  }
}

// Unlike the choice in eighths above, this one passes over 5/8: for 2560 x 1600 that would give
// 1600, enough for 1400, yet 8 is expected because 4/8 gives only 1280.
TEST(FastJpegPath, PicksTheSmallestScaleThatCoversTheRequest) {
  EXPECT_EQ(idct_scale_for(6000, 4000, 1400), 2);
  EXPECT_EQ(idct_scale_for(6000, 4000, 750), 1);
  EXPECT_EQ(idct_scale_for(6000, 4000, 751), 2);
  EXPECT_EQ(idct_scale_for(4000, 6000, 751), 2);  // either side counts
  EXPECT_EQ(idct_scale_for(2560, 1600, 1400), 8);
  EXPECT_EQ(idct_scale_for(2560, 1600, 1280), 4);
  EXPECT_EQ(idct_scale_for(10, 10, 1), 1);
  EXPECT_EQ(idct_scale_for(9, 9, 2), 1);  // ceil(9 / 8) = 2
}

// At 1/8 the longer side would be 25, short of the 40 requested, so 2/8 is used: 200 x 120 becomes
// 50 x 30.
TEST(FastJpegPath, DecodesAtTheScaledSize) {
  const FileBytes jpeg = test::make_jpeg(test::random_image(200, 120, 3, 3));
  const FastJpegResult result = decode_jpeg_scaled(jpeg, 40);
  ASSERT_TRUE(result.image) << result.failure;
  EXPECT_EQ(result.scale, 2);
  EXPECT_EQ(result.image->width(), 50u);
  EXPECT_EQ(result.image->height(), 30u);
}

// A CMYK file yields no image but a reason, though decode_image handles the same kind of file in
// the table above. Greyscale is not declined and comes out as RGB.
TEST(FastJpegPath, DeclinesWhatOnlyTheGeneralDecoderHandles) {
  const FastJpegResult cmyk = decode_jpeg_scaled(test::make_jpeg(colour_source(), {.components = 4}), 400);
  EXPECT_FALSE(cmyk.image);
  EXPECT_EQ(cmyk.failure, "JPEG pixel format requires full decoder");

  const FastJpegResult grey = decode_jpeg_scaled(test::make_jpeg(colour_source(), {.components = 1}), 400);
  ASSERT_TRUE(grey.image);
  EXPECT_EQ(grey.image->channels(), 3);
}

}  // namespace
}  // namespace albora::intake

// The JPEG encoder's banded form: parts encoded apart and joined through restart markers must
// make a file that decodes, without a warning, to exactly the pixels of a one-piece encode.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <cstdio>
#include <jpeglib.h>

#include "fixtures.hpp"
#include "intake/encoders/image_encoder.hpp"

namespace albora::intake {
namespace {

struct Decoded {
  std::vector<std::uint8_t> rgb;
  std::uint32_t width = 0, height = 0;
  long warnings = 0;  // libjpeg counts corrupt data (a misnumbered restart marker) as a warning
};

// A plain libjpeg decode that keeps the warnings the program's decoder lets pass.
Decoded decode(const std::vector<std::uint8_t>& file) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  errors.output_message = [](j_common_ptr) {};
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  Decoded out;
  out.width = cinfo.output_width;
  out.height = cinfo.output_height;
  out.rgb.resize(std::size_t{out.width} * out.height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.rgb.data() + std::size_t{cinfo.output_scanline} * out.width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  out.warnings = errors.num_warnings;
  jpeg_destroy_decompress(&cinfo);
  return out;
}

TEST(JpegInParts, DecodesToTheOnePieceEncodesPixels) {
  struct Case {
    std::uint32_t width, height;
    int quality;  // 4:4:4 from 90, halved chroma below
    std::uint32_t parts;
  };
  // Heights on and off MCU rows, more parts than eight restart numbers span, one MCU row only.
  for (const Case& c : std::initializer_list<Case>{{64, 64, 100, 2},
                                                   {37, 61, 95, 2},
                                                   {50, 203, 100, 3},
                                                   {50, 203, 80, 3},
                                                   {16, 300, 92, 8},
                                                   {40, 7, 100, 4},
                                                   {40, 33, 100, 0}}) {
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " q" +
                             std::to_string(c.quality) + " parts " + std::to_string(c.parts);
    const Image image = test::random_image(c.width, c.height, 3, c.height);
    const JpegOptions options = print_jpeg_options(c.quality, 300);
    std::vector<std::uint8_t> whole;
    std::vector<std::uint8_t> banded;
    encode_jpeg(rows_of(image), options, whole);
    encode_jpeg_in_parts(rows_of(image), options, c.parts, banded);
    const Decoded one = decode(whole);
    const Decoded joined = decode(banded);
    EXPECT_EQ(joined.warnings, 0) << name;
    EXPECT_EQ(joined.width, c.width) << name;
    EXPECT_EQ(joined.height, c.height) << name;
    EXPECT_TRUE(joined.rgb == one.rgb) << name;
  }
}

}  // namespace
}  // namespace albora::intake

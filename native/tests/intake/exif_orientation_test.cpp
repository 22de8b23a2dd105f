/*
 * Checks that read_orientation finds the orientation tag in JPEG, PNG, WebP and bare TIFF bytes,
 * and that orientation_from_tiff reads it from an EXIF block alone. The fixtures make the block
 * and a Container wraps it, so one parameterised test crosses containers, values and byte orders.
 * The other tests cover value types, a foreign segment ahead of the EXIF one, and missing or
 * damaged data, where the answer is 1.
 */
#include "intake/decoders/exif_orientation.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "fixtures.hpp"

namespace albora::intake {
namespace {

using test::FileBytes;

// Wraps an EXIF block in each container the reader knows.
struct Container {
  const char* name;
  std::function<FileBytes(const FileBytes& exif)> wrap;
};

// Built on the first call and then shared by the container lambdas, which run only when a test
// wraps a block.
const Image& tiny() {
  static const Image image = test::flat_image(4, 4, 3, 90);
  return image;
}

const Container kContainers[] = {
    {"jpeg_app1", [](const FileBytes& exif) { return test::make_jpeg(tiny(), {.exif = exif}); }},
    {"png_exif", [](const FileBytes& exif) { return test::make_png(tiny(), {.exif = exif}); }},
    {"png_exif_with_prefix",
     [](const FileBytes& exif) {
       // This prefix belongs to JPEG APP1 segments. The reader has to step over it inside a PNG
       // eXIf chunk as well.
       FileBytes prefixed = {'E', 'x', 'i', 'f', 0, 0};
       prefixed.insert(prefixed.end(), exif.begin(), exif.end());
       return test::make_png(tiny(), {.exif = prefixed});
     }},
    {"webp_exif", [](const FileBytes& exif) { return test::make_webp(tiny(), exif); }},
    {"bare_tiff", [](const FileBytes& exif) { return exif; }},
};

class OrientationInContainer : public ::testing::TestWithParam<std::tuple<Container, std::uint32_t, bool>> {};

TEST_P(OrientationInContainer, ReadsTag274OfTheFirstImage) {
  const auto& [container, orientation, big_endian] = GetParam();
  const FileBytes file = container.wrap(test::exif_block(orientation, big_endian));
  EXPECT_EQ(read_orientation(file), orientation);
}

INSTANTIATE_TEST_SUITE_P(AllContainers, OrientationInContainer,
                         ::testing::Combine(::testing::ValuesIn(kContainers), ::testing::Values(2u, 6u, 8u),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::to_string(std::get<1>(info.param)) +
                                  (std::get<2>(info.param) ? "_big_endian" : "_little_endian");
                         });

TEST(Orientation, RealTiffFileCarriesItsOwnTag) {
  EXPECT_EQ(read_orientation(test::make_tiff(tiny(), 7)), 7u);
}

struct TypeCase {
  const char* name;
  std::uint16_t type;
  std::uint32_t count;
  std::uint32_t expected;
};

class OrientationValueType : public ::testing::TestWithParam<TypeCase> {};

// Three shorts take 6 bytes, too many for the four-byte value field, so the reader has to follow
// an offset to the first one. The rational and the zero-count entry do hold a 6 in their bytes,
// yet must give the default 1.
TEST_P(OrientationValueType, TakesTheFirstUnsignedValue) {
  const TypeCase& c = GetParam();
  for (bool big_endian : {false, true}) {
    EXPECT_EQ(orientation_from_tiff(test::exif_block(6, big_endian, c.type, c.count)), c.expected)
        << (big_endian ? "big endian" : "little endian");
  }
}

INSTANTIATE_TEST_SUITE_P(Types, OrientationValueType,
                         ::testing::Values(TypeCase{"byte", 1, 1, 6}, TypeCase{"short", 3, 1, 6},
                                           TypeCase{"long", 4, 1, 6},
                                           TypeCase{"three_shorts_stored_at_an_offset", 3, 3, 6},
                                           TypeCase{"rational_is_ignored", 5, 1, 1},
                                           TypeCase{"no_values", 3, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Orientation, ValuesOutsideOneToEightAreReportedAsStored) {
  // The reader reports what the file says; applying it treats unknown values as 1.
  EXPECT_EQ(orientation_from_tiff(test::exif_block(9)), 9u);
  EXPECT_EQ(orientation_from_tiff(test::exif_block(0)), 0u);
}

TEST(Orientation, AnythingUnreadableMeansOne) {
  const FileBytes exif = test::exif_block(6);
  const FileBytes jpeg = test::make_jpeg(tiny(), {.exif = exif});
  // Eight bytes are the whole TIFF header with nothing at the IFD offset. Fourteen stop inside the
  // only entry, which covers bytes 10 to 21. In the JPEG, SOI, an 18-byte JFIF segment, the APP1
  // marker with its length and the Exif prefix add up to 30, so that cut falls just before the
  // TIFF data.
  const std::vector<std::pair<const char*, FileBytes>> cases = {
      {"empty", {}},
      {"no exif", test::make_jpeg(tiny())},
      {"png without eXIf", test::make_png(tiny())},
      {"not an image", {'h', 'e', 'l', 'l', 'o'}},
      {"tiff header only", FileBytes(exif.begin(), exif.begin() + 8)},
      {"ifd cut in the middle", FileBytes(exif.begin(), exif.begin() + 14)},
      {"jpeg cut inside app1", FileBytes(jpeg.begin(), jpeg.begin() + 30)},
  };
  for (const auto& [name, file] : cases) EXPECT_EQ(read_orientation(file), 1u) << name;

  FileBytes bad_offset = exif;
  bad_offset[4] = 0xF0;  // IFD0 offset far past the end
  EXPECT_EQ(orientation_from_tiff(bad_offset), 1u);
  FileBytes bad_magic = exif;
  // The magic number 42 fills bytes 2 and 3, so a 43 here spoils it in either byte order.
  bad_magic[2] = 43;
  EXPECT_EQ(orientation_from_tiff(bad_magic), 1u);
}

TEST(Orientation, SkipsOtherApp1SegmentsBeforeExif) {
  // An XMP APP1 segment in front of the EXIF one.
  FileBytes jpeg = test::make_jpeg(tiny(), {.exif = test::exif_block(3)});
  const std::string xmp = "http://ns.adobe.com/xap/1.0/";
  // A segment length counts its own two bytes, the text and the NUL, hence size + 3: 28 characters
  // give 31. The high byte is fixed at 0, so the sum has to stay below 256.
  FileBytes segment = {0xFF, 0xE1, 0, static_cast<std::uint8_t>(xmp.size() + 3)};
  segment.insert(segment.end(), xmp.begin(), xmp.end());
  segment.push_back(0);
  // Goes in right after the two SOI bytes, which puts it ahead of every other segment.
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  EXPECT_EQ(read_orientation(jpeg), 3u);
}

}  // namespace
}  // namespace albora::intake

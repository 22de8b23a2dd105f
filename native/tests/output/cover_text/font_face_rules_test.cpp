/*
 * Feeds CSS text to the font rule parser, a font list to the family parser and a data URL to the
 * alias function, and compares the results with fixed values.
 */
#include "output/compositor/text/font_face_rules.hpp"

#include <gtest/gtest.h>

#include "output/compositor/text/print_fonts.hpp"

namespace albora::output {
namespace {

TEST(FontFaceRules, ReadsTheDescriptorsTheWebViewPicksAFileBy) {
  const auto rules = parse_font_face_rules(R"(
    /* two faces and a rule that is no face */
    @font-face { font-family: 'Bodoni Moda'; font-style: italic; font-weight: 500;
      src: url(./files/b-500-italic.woff2) format('woff2'), url(./files/b.woff) format('woff');
      unicode-range: U+0100-02BA, U+2020, U+1E??; }
    body { font-family: serif; }
    @font-face{font-family:"Fraunces Variable";font-weight:100 900;src:url("/assets/f.woff2")}
    @font-face { font-weight: 700; src: url(x.woff2) }
  )");
  // Four blocks give two rules: body is no font face, and the last face names no family.
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].family, "Bodoni Moda");
  EXPECT_TRUE(rules[0].italic);
  EXPECT_EQ(rules[0].weight_low, 500);
  // Of several files in src, the first one is kept.
  EXPECT_EQ(rules[0].url, "./files/b-500-italic.woff2");
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges = {{0x100, 0x2BA}, {0x2020, 0x2020}, {0x1E00, 0x1EFF}};
  EXPECT_EQ(rules[0].unicode_range, ranges);
  EXPECT_EQ(rules[1].family, "Fraunces Variable");
  EXPECT_FALSE(rules[1].italic);
  EXPECT_EQ(std::make_pair(rules[1].weight_low, rules[1].weight_high), std::make_pair(100, 900));
  EXPECT_EQ(rules[1].url, "/assets/f.woff2");
  EXPECT_TRUE(rules[1].unicode_range.empty());
}

TEST(FontFaceRules, FamilyListsAsThePlanWritesThem) {
  const std::vector<std::string> names = {"albora-upload-1-x", "It's Mine", "Fraunces", "serif"};
  // The backslash before the inner quote is dropped, and the unquoted serif counts as a name like
  // the others.
  EXPECT_EQ(parse_family_list(R"('albora-upload-1-x', 'It\'s Mine', "Fraunces" , serif, '')"), names);
}

TEST(UploadedFontAlias, IsTheInterfacesContentAlias) {
  // The interface's uploadedFontAlias of the same text.
  EXPECT_EQ(uploaded_font_alias("data:font/ttf;base64,AAEAAA=="), "albora-upload-t-h5731fygogtp");
}

}  // namespace
}  // namespace albora::output

/*
 * Checks how a size given as header text becomes a number, and when the caller's default takes
 * over. One table drives both the strict parser and the wrapper that supplies the default.
 */
#include "intake/size_header.hpp"

#include <gtest/gtest.h>

#include <string>

namespace albora::intake {
namespace {

// An empty value means the text must be refused; zero is a valid size and stays distinct from
// that.
struct HeaderCase {
  const char* text;
  std::optional<std::uint32_t> value;
};

class SizeHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(SizeHeader, ParsesOnlyPlainUnsignedDecimals) {
  const HeaderCase& c = GetParam();
  EXPECT_EQ(parse_size_header(c.text), c.value) << '"' << c.text << '"';
  const std::string text = c.text;
  // Refused text falls back to 1600, while "0" must stay 0.
  EXPECT_EQ(size_header_or(&text, 1600), c.value.value_or(1600));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SizeHeader,
    ::testing::Values(HeaderCase{"400", 400}, HeaderCase{"0", 0}, HeaderCase{"+300", 300}, HeaderCase{"0001400", 1400},
                      HeaderCase{"4294967295", 4294967295u}, HeaderCase{"4294967296", std::nullopt},
                      HeaderCase{"99999999999999999999", std::nullopt}, HeaderCase{"", std::nullopt},
                      HeaderCase{" 400", std::nullopt}, HeaderCase{"400 ", std::nullopt},
                      HeaderCase{"-5", std::nullopt}, HeaderCase{"4e2", std::nullopt},
                      HeaderCase{"+", std::nullopt}, HeaderCase{"++4", std::nullopt},
                      HeaderCase{"\t400", std::nullopt}, HeaderCase{"40\x7f", std::nullopt},
                      HeaderCase{"0x10", std::nullopt}, HeaderCase{"\xc3\xa9", std::nullopt}));

TEST(SizeHeader, AbsentHeaderTakesTheDefault) {
  EXPECT_EQ(size_header_or(nullptr, kDefaultThumbMax), 400u);
  EXPECT_EQ(size_header_or(nullptr, kDefaultDisplayMax), 1600u);
}

}  // namespace
}  // namespace albora::intake

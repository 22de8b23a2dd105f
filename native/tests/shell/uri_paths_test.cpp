/*
 * Covers the conversions between URLs and the names they carry: percent decoding, command names
 * from /ipc/ paths, and file paths to and from albora-file URLs. Malformed or foreign input gives
 * an empty optional, which the cases keep apart from a valid empty string. The last test joins
 * both directions, so the encoder and the decoder have to change together.
 */
#include <gtest/gtest.h>

#include "shell/uri_paths.hpp"

namespace albora {
namespace {

TEST(UriPathsTest, PercentDecoding) {
  // An escape needs two hex digits of either case. An encoded NUL is refused, as it would cut the
  // name short wherever it is used as a C string.
  const std::vector<std::pair<std::string_view, std::optional<std::string>>> cases = {
      {"plain", "plain"},
      {"a%20b", "a b"},
      {"%2Fhome%2Fanna", "/home/anna"},
      {"%c3%a9t%C3%A9", "\xc3\xa9t\xc3\xa9"},  // été
      {"100%25", "100%"},
      {"a+b", "a+b"},                          // not form encoding
      {"bad%2", std::nullopt},
      {"bad%", std::nullopt},
      {"bad%zz", std::nullopt},
      {"nul%00byte", std::nullopt},
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(percent_decode(in), want) << in;
}

TEST(UriPathsTest, CommandNames) {
  EXPECT_EQ(command_name_from_path("/ipc/begin_save"), "begin_save");
  EXPECT_EQ(command_name_from_path("/ipc/plugin%3Aopener%7Copen_url"), "plugin:opener|open_url");
  EXPECT_EQ(command_name_from_path("/ipc/"), std::nullopt);
  EXPECT_EQ(command_name_from_path("/index.html"), std::nullopt);
  EXPECT_EQ(command_name_from_path("/ipc/bad%zz"), std::nullopt);
}

TEST(UriPathsTest, FileSchemePaths) {
  // Query and fragment are cut off before decoding: in a%23b.png#frag the bare # ends the path,
  // while %23 becomes part of the name.
  const std::vector<std::pair<std::string_view, std::optional<std::string>>> cases = {
      {"albora-file://localhost/%2Fhome%2Fanna%2FIMG%201.jpg", "/home/anna/IMG 1.jpg"},
      {"albora-file://localhost/home/anna/a.jpg", "/home/anna/a.jpg"},
      {"albora-file://localhost/%2Ftmp%2F%C3%A9t%C3%A9.png?v=123", "/tmp/\xc3\xa9t\xc3\xa9.png"},
      {"albora-file://localhost/%2Ftmp%2Fa%23b.png#frag", "/tmp/a#b.png"},
      {"albora-file://localhost/%2Ftmp%2F100%25.png", "/tmp/100%.png"},
      {"albora-file://otherhost/%2Fetc%2Fpasswd", std::nullopt},
      {"albora-file://localhost/", std::nullopt},
      {"albora-file://localhost/%2Ftmp%2Fbad%zz", std::nullopt},
      {"albora-file://localhost/%2Ftmp%00x", std::nullopt},
      {"albora://app/index.html", std::nullopt},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(file_path_from_url(in), want) << in;
}

TEST(UriPathsTest, FileUrlsRoundTrip) {
  // The % in the second path must itself be escaped, or decoding would take "%.p" for a broken
  // escape.
  for (std::string path : {"/home/anna/IMG 1.jpg", "/tmp/été/100%.png", "/a#b?c&d+e"}) {
    const std::string url = file_url_for_path(path);
    EXPECT_EQ(url.find_first_of(" #?"), std::string::npos) << url;
    EXPECT_EQ(file_path_from_url(url), path);
  }
  // Slashes are escaped as well, so the whole path travels as a single URL segment.
  EXPECT_EQ(file_url_for_path("/a b"), "albora-file://localhost/%2Fa%20b");
}

}  // namespace
}  // namespace albora

// The PDF written page by page: sizes with at most four decimals, pages in page order however
// they arrive, a cross-reference table whose offsets point at their objects, and a stream that
// fails cleanly when aborted.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "intake/colour/standard_profiles.hpp"
#include "intake/encoders/image_encoder.hpp"
#include "output/compositor/pdf_pages.hpp"

namespace albora::output {
namespace {

TEST(PdfPages, NumbersHaveAtMostFourDecimals) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case c : {Case{1440, "1440"}, Case{2267.7599999999998, "2267.76"}, Case{708.66144, "708.6614"},
                       Case{0.00001, "0"}, Case{-0.00001, "0"}, Case{734.4, "734.4"}, Case{1e-20, "0"}}) {
    EXPECT_EQ(pdf_number(c.value), c.text) << c.value;
  }
  EXPECT_THROW(pdf_number(1e300), PdfStreamError);
}

std::string build(const std::vector<std::uint32_t>& order) {
  std::string file;
  PdfPageStream stream([&](const std::uint8_t* d, std::size_t n) { file.append(reinterpret_cast<const char*>(d), n); },
                       static_cast<std::uint32_t>(order.size()));
  const std::vector<std::uint8_t> jpeg = {0xff, 0xd8, 0xff, 0xd9};
  std::vector<std::thread> threads;
  for (std::uint32_t index : order) {
    threads.emplace_back([&, index] {
      stream.add_page(index, PdfImagePage{&jpeg, 10, 5, 1417.3228799, 708.66144 + index});
    });
  }
  for (auto& t : threads) t.join();
  stream.finish();
  return file;
}

TEST(PdfPages, PagesGoInPageOrderAndTheTableFindsEveryObject) {
  const std::string file = build({2, 0, 1});
  EXPECT_EQ(file.rfind("%PDF-1.4\n", 0), 0u);
  EXPECT_NE(file.find("/Kids [3 0 R 6 0 R 9 0 R] /Count 3"), std::string::npos);
  // Page k's MediaBox comes after page k-1's.
  const auto p0 = file.find("/MediaBox [0 0 1417.3229 708.6614]");
  const auto p1 = file.find("/MediaBox [0 0 1417.3229 709.6614]");
  const auto p2 = file.find("/MediaBox [0 0 1417.3229 710.6614]");
  ASSERT_NE(p2, std::string::npos);
  EXPECT_LT(p0, p1);
  EXPECT_LT(p1, p2);
  // Every cross-reference entry points at "N 0 obj".
  const auto xref = file.find("xref\n0 13\n");
  ASSERT_NE(xref, std::string::npos);
  std::istringstream table(file.substr(xref));
  std::string line;
  std::getline(table, line);
  std::getline(table, line);
  std::getline(table, line);  // the free entry
  for (int n = 1; n <= 12; ++n) {
    std::getline(table, line);
    const std::size_t offset = std::stoul(line.substr(0, 10));
    EXPECT_EQ(file.compare(offset, std::to_string(n).size() + 6, std::to_string(n) + " 0 obj"), 0) << n;
  }
  EXPECT_NE(file.find("startxref\n" + std::to_string(xref) + "\n%%EOF\n"), std::string::npos);
}

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// qpdf reads the file as a whole: valid structure, every image in the ICCBased colour space of
// the one shared profile stream, and the catalogue's output intent naming that same stream with
// the profile's bytes unchanged.
TEST(PdfPages, ImagesAreIccBasedWithOneSharedProfileAndAnOutputIntent) {
  if (run("command -v qpdf").empty()) GTEST_SKIP() << "qpdf is not installed";
  intake::Image image(4, 4, 3);
  std::vector<std::uint8_t> jpeg;
  intake::encode_jpeg(image, 90, jpeg);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> profile;  // empty: sRGB
    const char* intent;
    const char* written;  // as a PDF string
  };
  const auto srgb = intake::srgb_profile_bytes();
  std::vector<std::uint8_t> lab(srgb.begin(), srgb.end());
  lab[100] ^= 1;  // different bytes, to tell the two apart
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pdf-icc-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const Case& c : {Case{"sRGB", {}, "sRGB IEC61966-2.1", "(sRGB IEC61966-2.1)"},
                       Case{"lab", lab, "Lab (glossy) \xe9", "(Lab \\(glossy\\) \\351)"}}) {
    SCOPED_TRACE(c.name);
    std::string file;
    PdfPageStream stream([&](const std::uint8_t* d, std::size_t n) { file.append(reinterpret_cast<const char*>(d), n); },
                         2, c.profile, c.intent);
    for (std::uint32_t k = 0; k < 2; ++k) stream.add_page(k, PdfImagePage{&jpeg, 4, 4, 72, 72});
    stream.finish();
    const auto path = dir / (std::string(c.name) + ".pdf");
    std::ofstream(path, std::ios::binary) << file;
    const std::string check = run("qpdf --check '" + path.string() + "' 2>&1");
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    // Objects 5 and 8 are the images; 9 the profile.
    EXPECT_NE(run("qpdf --show-object=5 '" + path.string() + "'").find("/ColorSpace [ /ICCBased 9 0 R ]"),
              std::string::npos);
    EXPECT_NE(run("qpdf --show-object=8 '" + path.string() + "'").find("/ColorSpace [ /ICCBased 9 0 R ]"),
              std::string::npos);
    const std::string catalog = run("qpdf --show-object=1 '" + path.string() + "'");
    EXPECT_NE(catalog.find("/DestOutputProfile 9 0 R"), std::string::npos) << catalog;
    EXPECT_NE(catalog.find("/S /GTS_PDFA1 /Type /OutputIntent"), std::string::npos) << catalog;
    EXPECT_NE(file.find("/OutputConditionIdentifier " + std::string(c.written)), std::string::npos);
    const std::string bytes = run("qpdf --show-object=9 --raw-stream-data '" + path.string() + "'");
    const auto& expected = c.profile.empty() ? std::vector<std::uint8_t>(srgb.begin(), srgb.end()) : c.profile;
    EXPECT_EQ(bytes, std::string(expected.begin(), expected.end()));
  }
  std::filesystem::remove_all(dir);
}

TEST(PdfPages, AnAbortedStreamWakesItsWaitersAndCannotFinish) {
  std::string file;
  PdfPageStream stream([&](const std::uint8_t* d, std::size_t n) { file.append(reinterpret_cast<const char*>(d), n); }, 2);
  const std::vector<std::uint8_t> jpeg = {0xff, 0xd8};
  std::thread waiter([&] { EXPECT_THROW(stream.add_page(1, PdfImagePage{&jpeg, 1, 1, 72, 72}), PdfStreamError); });
  stream.abort();
  waiter.join();
  EXPECT_THROW(stream.finish(), PdfStreamError);

  // A failing sink stops the stream too.
  bool disk_full = false;
  PdfPageStream failing(
      [&](const std::uint8_t*, std::size_t) {
        if (disk_full) throw std::runtime_error("No space left on device");
      },
      1);
  disk_full = true;
  EXPECT_THROW(failing.add_page(0, PdfImagePage{&jpeg, 1, 1, 72, 72}), std::runtime_error);
  EXPECT_THROW(failing.finish(), PdfStreamError);
  // Out of range and repeated pages are refused.
  PdfPageStream one([](const std::uint8_t*, std::size_t) {}, 1);
  EXPECT_THROW(one.add_page(1, PdfImagePage{&jpeg, 1, 1, 72, 72}), PdfStreamError);
  one.add_page(0, PdfImagePage{&jpeg, 1, 1, 72, 72});
  EXPECT_THROW(one.add_page(0, PdfImagePage{&jpeg, 1, 1, 72, 72}), PdfStreamError);
}

}  // namespace
}  // namespace albora::output

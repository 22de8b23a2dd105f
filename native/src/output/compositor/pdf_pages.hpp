// A PDF 1.3 file with one page per spread, each page one full-page JPEG image, written piece
// by piece into a sink (the PDF's save session) as the pages are encoded: the head when the
// stream opens, each page in page order (a page encoded early waits for its turn, so two
// spreads can be composed at once), the cross-reference table at the end.
// A page with bleed carries its TrimBox and BleedBox, its MediaBox being the bleed box.
// Objects: 1 catalogue, 2 page tree, then for page k: 3 + 3k page, 4 + 3k content, 5 + 3k image;
// last, 3 + 3 * pages, the colour profile every image's ICCBased colour space and the catalogue's
// output intent share (written with the head).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace albora::output {

struct PdfStreamError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A PDF literal string: parentheses and backslashes escaped, bytes outside printable ASCII as
// octal escapes.
std::string pdf_literal(const std::string& text);

// A plain decimal with at most four decimals, trailing zeros dropped ("1440", "708.6614").
std::string pdf_number(double value);

// Points of a page `inches` long: exact to the fourth decimal that pdf_number writes.
inline double points_of_inches(double inches) { return inches * 72; }

struct PdfImagePage {
  const std::vector<std::uint8_t>* jpeg = nullptr;
  std::uint32_t width = 0, height = 0;  // pixels
  double width_pts = 0, height_pts = 0;  // the trim box
  // Printed beyond the trim on every side: the page (its media and bleed box) grows by this and
  // its trim box names where the lab cuts.
  double bleed_pts = 0;
};

class PdfPageStream {
 public:
  // `sink` appends bytes to the file and throws on failure.
  using Sink = std::function<void(const std::uint8_t*, std::size_t)>;

  // Writes the head of a file of `pages` pages whose images are in the RGB colour `profile`
  // (ICC bytes; empty means sRGB), named `profile_name` in the output intent.
  PdfPageStream(Sink sink, std::uint32_t pages, std::span<const std::uint8_t> profile = {},
                const std::string& profile_name = "sRGB IEC61966-2.1");

  std::uint32_t pages() const { return pages_; }

  // Writes page `index` (from 0) once every page before it is written; waits until then.
  // Throws PdfStreamError when the stream was aborted or failed meanwhile, or for an index
  // out of range or already written.
  void add_page(std::uint32_t index, const PdfImagePage& page);
  // Writes the cross-reference table; throws PdfStreamError unless every page is written.
  void finish();
  // Wakes every page waiting for its turn; they and later calls fail.
  void abort();

 private:
  void write(const std::string& text);
  void write(const std::uint8_t* data, std::size_t size);
  void object_start(std::uint32_t number);

  Sink sink_;
  const std::uint32_t pages_;
  const std::uint32_t profile_object_;
  std::mutex mutex_;
  std::condition_variable turn_;
  std::uint32_t next_ = 0;
  std::uint64_t written_ = 0;
  std::vector<std::uint64_t> offsets_;
  bool stopped_ = false;
  bool finished_ = false;
};

}  // namespace albora::output

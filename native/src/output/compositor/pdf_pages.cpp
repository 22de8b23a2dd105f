/*
 * Streams a PDF into a sink from front to back, noting the byte offset of every object so that the
 * table at the end can point to them. The constructor writes the catalogue, page tree and profile,
 * whose object numbers follow from the page count alone. Pages may then come from several threads,
 * and one mutex with a condition variable puts them in order. A failed write or an abort sets a
 * lasting stop flag, which fails waiting and later calls.
 */
#include "output/compositor/pdf_pages.hpp"

#include <cmath>
#include <cstdio>

#include "intake/colour/standard_profiles.hpp"

namespace albora::output {

// 1440 prints as "1440.0000", loses zeros back to the dot and then the dot, so its own last zero
// stays. -0.00001 ends as "-0" and becomes "0".
std::string pdf_number(double value) {
  if (!std::isfinite(value) || std::abs(value) > 1e12) throw PdfStreamError("not a PDF number");
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string pdf_literal(const std::string& text) {
  std::string out = "(";
  // Unsigned bytes keep 0xe9 at 233, written as \351; a negative char would widen to a much longer
  // octal number.
  for (const unsigned char c : text) {
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c > 0x7e) {
      char octal[8];
      // Three digits in every case, so that a digit following in the text is not read as part of
      // the escape.
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + ")";
}

PdfPageStream::PdfPageStream(Sink sink, std::uint32_t pages, std::span<const std::uint8_t> profile,
                             const std::string& profile_name)
    : sink_(std::move(sink)),
      pages_(pages),
      profile_object_(3 + 3 * pages),
      offsets_(3 + 3 * static_cast<std::size_t>(pages), 0) {
  if (profile.empty()) profile = intake::srgb_profile_bytes();
  const std::string icc = std::to_string(profile_object_) + " 0 R";
  std::string kids;
  // Two pages give "3 0 R 6 0 R" with the profile as object 9: the tree names pages that are
  // written later.
  for (std::uint32_t k = 0; k < pages; ++k) {
    if (k) kids += ' ';
    kids += std::to_string(3 + 3 * k) + " 0 R";
  }
  std::lock_guard lock(mutex_);
  write("%PDF-1.4\n");
  object_start(1);
  const std::string name = pdf_literal(profile_name);
  write("1 0 obj\n<< /Type /Catalog /Pages 2 0 R /OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1"
        " /OutputConditionIdentifier " + name + " /Info " + name + " /DestOutputProfile " + icc +
        " >>] >>\nendobj\n");
  object_start(2);
  write("2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>\nendobj\n");
  object_start(profile_object_);
  write(std::to_string(profile_object_) + " 0 obj\n<< /N 3 /Alternate /DeviceRGB /Length " +
        std::to_string(profile.size()) + " >>\nstream\n");
  write(profile.data(), profile.size());
  write("\nendstream\nendobj\n");
}

void PdfPageStream::write(const std::string& text) {
  write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void PdfPageStream::write(const std::uint8_t* data, std::size_t size) {
  // The count grows only once the sink has returned. After a throw the file's true length is
  // unknown, so no later offset could be right and the stream stays stopped.
  try {
    sink_(data, size);
  } catch (...) {
    stopped_ = true;
    turn_.notify_all();
    throw;
  }
  written_ += size;
}

// Call it right before writing the object's "N 0 obj" line; object 1 has slot 0.
void PdfPageStream::object_start(std::uint32_t number) { offsets_[number - 1] = written_; }

void PdfPageStream::add_page(std::uint32_t index, const PdfImagePage& page) {
  if (!page.jpeg || page.width == 0 || page.height == 0) throw PdfStreamError("PDF page without an image");
  const double b = page.bleed_pts > 0 ? page.bleed_pts : 0;
  // A 720 point trim with 9 points of bleed gives a 738 point page and a TrimBox from 9 to 729. A
  // bad number throws here, before anything is written.
  const std::string w = pdf_number(page.width_pts + 2 * b);
  const std::string h = pdf_number(page.height_pts + 2 * b);
  std::string boxes = "/MediaBox [0 0 " + w + " " + h + "]";
  if (b > 0) {
    boxes += " /BleedBox [0 0 " + w + " " + h + "] /TrimBox [" + pdf_number(b) + " " + pdf_number(b) + " " +
             pdf_number(page.width_pts + b) + " " + pdf_number(page.height_pts + b) + "]";
  }
  std::unique_lock lock(mutex_);
  if (index >= pages_) throw PdfStreamError("PDF page out of range");
  // A page already written passes this wait and is refused below instead of sleeping for ever. The
  // lock is then held to the end, so two pages' objects cannot interleave.
  turn_.wait(lock, [&] { return stopped_ || next_ >= index; });
  if (stopped_) throw PdfStreamError("The PDF was not completed");
  if (next_ != index) throw PdfStreamError("PDF page written twice");

  const std::uint32_t n = 3 + 3 * index;
  // An image fills a unit square, so this matrix stretches it over the whole page, bleed included.
  const std::string content = "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q";
  object_start(n);
  write(std::to_string(n) + " 0 obj\n<< /Type /Page /Parent 2 0 R " + boxes +
        " /Resources << /XObject << /Im0 " + std::to_string(n + 2) + " 0 R >> >> /Contents " +
        std::to_string(n + 1) + " 0 R >>\nendobj\n");
  object_start(n + 1);
  write(std::to_string(n + 1) + " 0 obj\n<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
        "\nendstream\nendobj\n");
  object_start(n + 2);
  write(std::to_string(n + 2) + " 0 obj\n<< /Type /XObject /Subtype /Image /Width " + std::to_string(page.width) +
        " /Height " + std::to_string(page.height) +
        " /ColorSpace [/ICCBased " + std::to_string(profile_object_) + " 0 R] /BitsPerComponent 8 /Filter /DCTDecode /Length " +
        std::to_string(page.jpeg->size()) + " >>\nstream\n");
  write(page.jpeg->data(), page.jpeg->size());
  write("\nendstream\nendobj\n");
  ++next_;
  turn_.notify_all();
}

void PdfPageStream::finish() {
  std::lock_guard lock(mutex_);
  if (stopped_ || finished_ || next_ != pages_) throw PdfStreamError("The PDF was not completed");
  const std::uint64_t xref = written_;
  std::string table = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::uint64_t offset : offsets_) {
    char entry[24];
    // Readers find entries by position, so each must be exactly 20 bytes, the space before the
    // newline included.
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
    table += entry;
  }
  table += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
  write(table);
  finished_ = true;
}

void PdfPageStream::abort() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  turn_.notify_all();
}

}  // namespace albora::output

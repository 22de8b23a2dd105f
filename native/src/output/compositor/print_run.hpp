// One print run of the export: the stand-ins the page sent for photos whose originals cannot
// be read, the PDF's page stream when the run writes a PDF, and whether the run was cancelled.
// Composing commands of a run may work two at a time; everything here is shared between them.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "output/compositor/compose_spread.hpp"
#include "intake/colour/lab_profile.hpp"
#include "output/compositor/pdf_pages.hpp"

namespace albora::output {

// Stand-ins are previews (a display image, a thumbnail): a few hundred KB each. The run keeps
// at most this many bytes of them; past that the oldest go and are asked for again if needed.
inline constexpr std::uint64_t kStandInBytesLimit = 256ull << 20;

// A lab's output profile a run converts every spread into and embeds.
struct LabOutput {
  intake::LabProfile profile;
  intake::LabTransform transform;
};

class PrintRun {
 public:
  explicit PrintRun(std::shared_ptr<PdfPageStream> pdf = nullptr, std::shared_ptr<const LabOutput> lab = nullptr)
      : pdf_(std::move(pdf)), lab_(std::move(lab)) {}

  void add_stand_in(const std::string& photo_id, PhotoBytes bytes);
  PhotoBytes stand_in(const std::string& photo_id) const;

  // Null for a run of image files.
  const std::shared_ptr<PdfPageStream>& pdf() const { return pdf_; }
  // Null for sRGB output.
  const LabOutput* lab() const { return lab_.get(); }

  void cancel();
  bool cancelled() const { return cancelled_; }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, PhotoBytes> stand_ins_;
  std::vector<std::string> order_;
  std::uint64_t stand_in_bytes_ = 0;
  std::shared_ptr<PdfPageStream> pdf_;
  std::shared_ptr<const LabOutput> lab_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace albora::output

// The rendition engine: one photo's bytes in, a rendition bundle out. A bundle is a 25-byte
// little-endian header (width, height, thumbnail length T, display length D, source length,
// format byte: 1 = PNG, 0 = JPEG), then T bytes of thumbnail file and D bytes of display file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "intake/colour/srgb_conversion.hpp"
#include "intake/result.hpp"

namespace albora::intake {

using Bundle = std::vector<std::uint8_t>;

constexpr std::size_t kBundleHeaderSize = 25;
constexpr int kDisplayJpegQuality = 87;
constexpr int kThumbnailJpegQuality = 82;

// What a build did, for tests, the command-line tool and benchmarks.
struct RenditionTrace {
  bool fast_path = false;    // decoded by the IDCT-scaled JPEG path
  int idct_scale = 8;        // k of k/8 on the fast path
  bool dc_only = false;      // a progressive JPEG read from its DC scans alone
  std::uint32_t decoded_width = 0, decoded_height = 0;
  int decoded_channels = 0;
  std::uint32_t orientation = 1;
  EmbeddedColour source_colour = EmbeddedColour::Untagged;  // what the file said
  ColourOutcome colour = ColourOutcome::AlreadySrgb;        // what was done about it
  bool from_embedded_preview = false;  // a camera RAW file's own preview, not its raw data
};

struct BundleHeader {
  std::uint32_t width = 0, height = 0;
  std::uint32_t thumbnail_length = 0, display_length = 0;
  std::uint64_t source_length = 0;
  bool png = false;
};

// The header of a bundle, or nothing when the bytes are too short or their lengths disagree
// with the header.
std::optional<BundleHeader> read_bundle_header(std::span<const std::uint8_t> bundle);

// display_max 0: no display rendition. Errors are the decoder's, resampler's or encoder's text.
Result<Bundle> build_rendition_bundle(std::span<const std::uint8_t> source, std::uint32_t thumb_max,
                                      std::uint32_t display_max, RenditionTrace* trace = nullptr);

// The same bundle for a camera RAW file open as `fd` (`size` bytes), made from its embedded
// preview while reading only the file's head and the preview, not the raw data (most of the
// file). Nothing when the file is no RAW file or this way fails in any way: the caller then
// builds from the whole file, which gives a development or the failure's full text.
std::optional<Bundle> build_rendition_bundle_from_raw_preview(int fd, std::uint64_t size, std::uint32_t thumb_max,
                                                              std::uint32_t display_max,
                                                              RenditionTrace* trace = nullptr);

}  // namespace albora::intake

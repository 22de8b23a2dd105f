#include "intake/rendition_bundle.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "intake/colour/embedded_profile.hpp"
#include "intake/colour/srgb_conversion.hpp"
#include "intake/decoders/decode_memory_budget.hpp"
#include "intake/decoders/exif_orientation.hpp"
#include "intake/resample/geometry.hpp"
#include "intake/decoders/image_decoder.hpp"
#include "intake/encoders/image_encoder.hpp"
#include "intake/decoders/heif_decoder.hpp"
#include "intake/decoders/jpeg_decoder.hpp"
#include "intake/decoders/raw_decoder.hpp"

namespace albora::intake {

namespace {

void put_u32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put_u64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t get_u32(const std::uint8_t* p) {
  return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint64_t get_u64(const std::uint8_t* p) { return get_u32(p) | (std::uint64_t{get_u32(p + 4)} << 32); }

bool starts_jpeg(std::span<const std::uint8_t> source) {
  return source.size() >= 2 && source[0] == 0xFF && source[1] == 0xD8;
}

Image decode(std::span<const std::uint8_t> source, std::uint32_t thumb_max, std::uint32_t display_max,
             RenditionTrace& trace) {
  if (starts_jpeg(source)) {
    const std::uint32_t requested = std::clamp<std::uint32_t>(std::max(thumb_max, display_max), 1, 65535);
    FastJpegResult fast = decode_jpeg_scaled(source, requested);
    if (fast.image) {
      trace.fast_path = true;
      trace.idct_scale = fast.scale;
      trace.dc_only = fast.dc_only;
      return std::move(*fast.image);
    }
    // The fast path's reason stays here: the general decoder has the last word.
  }
  // Phone and camera formats: a stored thumbnail or the camera's preview when it is big enough.
  const ImageFormat format = detect_image_format(source);
  const std::uint32_t requested = std::max(thumb_max, display_max);
  if (format == ImageFormat::Heif || format == ImageFormat::Avif) return decode_heif(source, requested);
  if (format == ImageFormat::Raw) {
    RawDecode raw = decode_raw_preview(source, requested);
    trace.from_embedded_preview = raw.from_preview;
    return std::move(raw.image);
  }
  return decode_image(source);
}

void encode(const Image& image, int jpeg_quality, std::vector<std::uint8_t>& out) {
  if (image.has_alpha()) {
    encode_png(image, out);
  } else {
    encode_jpeg(image, jpeg_quality, out);
  }
}

Bundle pack(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& thumbnail,
            const std::vector<std::uint8_t>& display, std::uint64_t source_length, bool png) {
  if (thumbnail.size() > 0xFFFFFFFFu || display.size() > 0xFFFFFFFFu) {
    throw DecodeError("A rendition is larger than 4 GiB");
  }
  Bundle bundle(kBundleHeaderSize + thumbnail.size() + display.size());
  std::uint8_t* p = bundle.data();
  put_u32(p + 0, width);
  put_u32(p + 4, height);
  put_u32(p + 8, static_cast<std::uint32_t>(thumbnail.size()));
  put_u32(p + 12, static_cast<std::uint32_t>(display.size()));
  put_u64(p + 16, source_length);
  p[24] = png ? 1 : 0;
  std::copy(thumbnail.begin(), thumbnail.end(), p + kBundleHeaderSize);
  std::copy(display.begin(), display.end(), p + kBundleHeaderSize + thumbnail.size());
  return bundle;
}

// The renditions of a decoded photo whose orientation and colour the trace and `colour` hold.
Bundle finish(Image decoded, const SourceColour& colour, std::uint64_t source_length, std::uint32_t thumb_max,
              std::uint32_t display_max, RenditionTrace& trace) {
  trace.decoded_width = decoded.width();
  trace.decoded_height = decoded.height();
  trace.decoded_channels = decoded.channels();
  const bool png = decoded.has_alpha();

  std::vector<std::uint8_t> thumbnail_file, display_file;
  if (display_max == 0) {
    Image thumbnail = apply_orientation(fit_within(std::move(decoded), thumb_max), trace.orientation);
    // Converted after reducing: the fewest pixels pay for it.
    trace.colour = convert_to_srgb(thumbnail, colour);
    encode(thumbnail, kThumbnailJpegQuality, thumbnail_file);
    return pack(thumbnail.width(), thumbnail.height(), thumbnail_file, display_file, source_length, png);
  }
  // The thumbnail comes from the display rendition, already upright, not from the full decode.
  Image display = apply_orientation(fit_within(std::move(decoded), display_max), trace.orientation);
  trace.colour = convert_to_srgb(display, colour);
  const std::uint32_t width = display.width(), height = display.height();
  encode(display, kDisplayJpegQuality, display_file);
  const Image thumbnail = fit_within(std::move(display), thumb_max);
  encode(thumbnail, kThumbnailJpegQuality, thumbnail_file);
  return pack(width, height, thumbnail_file, display_file, source_length, png);
}

Bundle build(std::span<const std::uint8_t> source, std::uint32_t thumb_max, std::uint32_t display_max,
             RenditionTrace& trace) {
  trace.orientation = read_orientation(source);
  const SourceColour colour = read_source_colour(source);
  trace.source_colour = colour.kind;
  Image decoded = decode(source, thumb_max, display_max, trace);
  return finish(std::move(decoded), colour, source.size(), thumb_max, display_max, trace);
}

// The bytes at the start of a file, enough for its signature and a TIFF-based RAW file's first
// directory with the values it points to, as the colour reader looks for them.
constexpr std::size_t kRawHeadBytes = 256 * 1024;

// The first directory of a classic TIFF file, read from the file's head only.
class TiffHead {
 public:
  explicit TiffHead(std::span<const std::uint8_t> head) : head_(head) {
    tiff_ = head.size() >= 8 && ((head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
                                 (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42));
  }

  bool is_tiff() const { return tiff_; }
  // The first directory lies wholly within the head.
  bool first_directory_within() const {
    const auto ifd = u32(4);
    return ifd && directory_within(*ifd);
  }

  // The first directory, its ICC profile and its Exif directory (where the colour reader
  // looks) lie within the head.
  bool colour_within() const {
    if (!first_directory_within()) return false;
    const std::uint64_t ifd = *u32(4);
    const std::uint32_t count = *u16(ifd);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint64_t entry = ifd + 2 + 12 * std::uint64_t{i};
      const std::uint32_t tag = *u16(entry);
      const std::uint64_t length = *u32(entry + 4), value = *u32(entry + 8);
      if (tag == 34675 && length > 4 && value + length > head_.size()) return false;  // ICC profile
      if (tag == 34665 && !directory_within(value)) return false;                      // Exif directory
    }
    return true;
  }

 private:
  std::optional<std::uint32_t> u16(std::uint64_t at) const {
    if (at + 2 > head_.size()) return std::nullopt;
    return little() ? head_[at] | (head_[at + 1] << 8) : (head_[at] << 8) | head_[at + 1];
  }
  std::optional<std::uint64_t> u32(std::uint64_t at) const {
    if (at + 4 > head_.size()) return std::nullopt;
    std::uint64_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint64_t{head_[at + (little() ? i : 3 - i)]} << (8 * i);
    return v;
  }
  bool little() const { return head_[0] == 'I'; }
  bool directory_within(std::uint64_t at) const {
    const auto count = u16(at);
    return count && at + 2 + 12 * std::uint64_t{*count} <= head_.size();
  }

  std::span<const std::uint8_t> head_;
  bool tiff_ = false;
};

// Up to `length` bytes of the file from its start (fewer at its end); nothing when unreadable.
std::optional<std::vector<std::uint8_t>> read_head(int fd, std::size_t length) {
  std::vector<std::uint8_t> head(length);
  std::size_t filled = 0;
  while (filled < head.size()) {
    const ssize_t n = ::pread(fd, head.data() + filled, head.size() - filled, static_cast<off_t>(filled));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  head.resize(filled);
  return head;
}

std::optional<Bundle> build_from_raw_preview(int fd, std::uint64_t size, std::uint32_t thumb_max,
                                             std::uint32_t display_max, RenditionTrace& trace) {
  // Every other photo is turned away on its first bytes; TIFF-based files are told apart
  // from RAW files by their first directory, which may lie further on.
  const auto start = read_head(fd, 4096);
  if (!start) return std::nullopt;
  const ImageFormat first = detect_image_format(*start);
  if (first != ImageFormat::Raw && first != ImageFormat::Tiff) return std::nullopt;
  if (first == ImageFormat::Tiff && TiffHead(*start).first_directory_within()) return std::nullopt;
  const auto head = read_head(fd, static_cast<std::size_t>(std::min<std::uint64_t>(size, kRawHeadBytes)));
  if (!head || detect_image_format(*head) != ImageFormat::Raw) return std::nullopt;
  // A colour description reaching past the head is read from the whole file instead.
  const TiffHead tiff(*head);
  if (head->size() < size && tiff.is_tiff() && !tiff.colour_within()) return std::nullopt;
  const SourceColour colour = read_source_colour(*head);
  const std::uint32_t requested = std::max(thumb_max, display_max);
  std::optional<Image> preview = decode_raw_preview_from_file(fd, size, requested);
  if (!preview) return std::nullopt;
  RenditionTrace local;
  local.orientation = read_orientation(*head);
  local.source_colour = colour.kind;
  local.from_embedded_preview = true;
  Bundle bundle = finish(std::move(*preview), colour, size, thumb_max, display_max, local);
  trace = local;
  return bundle;
}

}  // namespace

std::optional<BundleHeader> read_bundle_header(std::span<const std::uint8_t> bundle) {
  if (bundle.size() < kBundleHeaderSize) return std::nullopt;
  BundleHeader h;
  h.width = get_u32(&bundle[0]);
  h.height = get_u32(&bundle[4]);
  h.thumbnail_length = get_u32(&bundle[8]);
  h.display_length = get_u32(&bundle[12]);
  h.source_length = get_u64(&bundle[16]);
  h.png = bundle[24] == 1;
  if (bundle.size() != kBundleHeaderSize + std::uint64_t{h.thumbnail_length} + h.display_length) return std::nullopt;
  return h;
}

Result<Bundle> build_rendition_bundle(std::span<const std::uint8_t> source, std::uint32_t thumb_max,
                                      std::uint32_t display_max, RenditionTrace* trace) {
  RenditionTrace local;
  // Every decode draws on the process's memory budget; a path request has opened the scope
  // already, before reading the file.
  DecodeMemoryScope memory;
  try {
    hold_source_memory(source.size());
    return build(source, thumb_max, display_max, trace ? *trace : local);
  } catch (const DecodeError& e) {
    return Failure{e.what()};
  } catch (const std::bad_alloc&) {
    return Failure{"Out of memory while making the renditions"};
  } catch (const std::exception& e) {
    return Failure{e.what()};
  }
}

std::optional<Bundle> build_rendition_bundle_from_raw_preview(int fd, std::uint64_t size, std::uint32_t thumb_max,
                                                              std::uint32_t display_max, RenditionTrace* trace) {
  RenditionTrace local;
  DecodeMemoryScope memory;
  try {
    return build_from_raw_preview(fd, size, thumb_max, display_max, trace ? *trace : local);
  } catch (const std::exception&) {
    // Whatever went wrong goes wrong again, with its full text, from the whole file.
    return std::nullopt;
  }
}

}  // namespace albora::intake

/*
 * Decodes HEIC and AVIF photos into 8-bit RGB or RGBA images through libheif, and extracts their
 * ICC profiles. Both entry points open a HeifFile for the length of one call; it owns the libheif
 * context and the primary image handle and turns library errors into DecodeError. A decode takes
 * either the primary image or a stored thumbnail that is large enough, and libheif applies the
 * container's own rotation and mirroring. The EXIF orientation is used only when the box scan
 * finds no such property, so that a photo is not turned twice. Built without libheif, decoding
 * throws and the profile is empty.
 */
#include "intake/decoders/heif_decoder.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "intake/decoders/exif_orientation.hpp"
#include "intake/decoders/format_support.hpp"
#include "intake/decoders/image_format.hpp"
#include "intake/decoders/image_limits.hpp"
#include "intake/resample/geometry.hpp"

#if ALBORA_HAVE_LIBHEIF
#include <libheif/heif.h>
#endif

namespace albora::intake {

namespace {

// Does no bounds check: the caller makes sure that `bytes` bytes exist at `at`. The bytes 00 00 00
// 18 give 24.
std::uint64_t read_be(std::span<const std::uint8_t> data, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | data[at + i];
  return v;
}

// Calls `visit(type, body)` for each box in `data`; stops at the first malformed one.
template <typename Visit>
void for_each_box(std::span<const std::uint8_t> data, Visit visit) {
  std::size_t at = 0;
  while (at + 8 <= data.size()) {
    // The size counts the header too. A value of 1 means that the real size follows the type as 64
    // bits, and 0 means that the box runs to the end of the data.
    std::uint64_t size = read_be(data, at, 4);
    std::size_t header = 8;
    if (size == 1) {
      if (at + 16 > data.size()) return;
      size = read_be(data, at + 8, 8);
      header = 16;
    } else if (size == 0) {
      size = data.size() - at;
    }
    // A size below the header length would make the body length wrap, and a size of 0 here would
    // keep the loop in place for ever.
    if (size < header || size > data.size() - at) return;
    const std::string type(reinterpret_cast<const char*>(&data[at + 4]), 4);
    visit(type, data.subspan(at + header, size - header));
    at += size;
  }
}

}  // namespace

// Looks through the property list only, so a rotation or mirror counts whichever image in the file
// it is attached to. A malformed box ends the scan of its level, and what was found before it
// still counts.
bool heif_has_transformations(std::span<const std::uint8_t> data) {
  bool found = false;
  // meta (a full box: 4 bytes of version and flags first) > iprp > ipco > the properties
  for_each_box(data, [&](const std::string& top, std::span<const std::uint8_t> meta) {
    // Without skipping the version and flags, they would be read as the size of the first inner
    // box.
    if (top != "meta" || meta.size() < 4) return;
    for_each_box(meta.subspan(4), [&](const std::string& in_meta, std::span<const std::uint8_t> iprp) {
      if (in_meta != "iprp") return;
      for_each_box(iprp, [&](const std::string& in_iprp, std::span<const std::uint8_t> ipco) {
        if (in_iprp != "ipco") return;
        for_each_box(ipco, [&](const std::string& property, std::span<const std::uint8_t>) {
          if (property == "irot" || property == "imir") found = true;
        });
      });
    });
  });
  return found;
}

#if ALBORA_HAVE_LIBHEIF

namespace {

// Several threads may open their first photo at once; call_once lets one of them initialise the
// library while the others wait for it to finish.
void init_libheif() {
  static std::once_flag once;
  std::call_once(once, [] { heif_init(nullptr); });
}

// These deleters give the C handles an owner, so they are also released when check() throws
// halfway through a decode.
struct ContextFree {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleRelease {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageRelease {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
using HandlePtr = std::unique_ptr<heif_image_handle, HandleRelease>;

// An opened photo. The bytes passed in must outlive the object, because libheif keeps reading from
// them instead of from a copy.
class HeifFile {
 public:
  explicit HeifFile(std::span<const std::uint8_t> data) : format_(detect_image_format(data)) {
    init_libheif();
    // Whatever is not recognised as AVIF is handled as HEIF, which settles both the codec asked
    // for below and the name in error messages.
    if (format_ != ImageFormat::Avif) format_ = ImageFormat::Heif;
    // Refuse before reading a byte when this libheif has no decoder for the pictures.
    const heif_compression_format codec =
        format_ == ImageFormat::Avif ? heif_compression_AV1 : heif_compression_HEVC;
    if (!heif_have_decoder_for_format(codec)) throw DecodeError(cannot_read_text(format_));
    context_.reset(heif_context_alloc());
    if (!context_) throw DecodeError(prefix() + "out of memory");
    // Each side within what the pixel limit allows at all; the area is checked per image.
    heif_context_set_maximum_image_size_limit(
        context_.get(), static_cast<int>(std::min<std::uint64_t>(max_image_pixels(), INT_MAX)));
    // One thread per decode: the engine already decodes several photos side by side.
    heif_context_set_max_decoding_threads(context_.get(), 0);
    // This only parses the container; the pixels are decoded later, in decode().
    check(heif_context_read_from_memory_without_copy(context_.get(), data.data(), data.size(), nullptr));
    heif_image_handle* primary = nullptr;
    check(heif_context_get_primary_image_handle(context_.get(), &primary));
    primary_.reset(primary);
  }

  heif_image_handle* primary() const { return primary_.get(); }

  // Also called from the constructor: when it throws there, the members already built are still
  // destroyed, so the context is freed. A missing codec gets the message that blames the system
  // instead of the photo.
  void check(heif_error error) const {
    if (error.code == heif_error_Ok) return;
    if (error.code == heif_error_Memory_allocation_error) throw DecodeError(prefix() + "out of memory");
    if (error.subcode == heif_suberror_Unsupported_codec) throw DecodeError(cannot_read_text(format_));
    throw DecodeError(prefix() + (error.message && *error.message ? error.message : "the file could not be read"));
  }

  // The smallest stored thumbnail whose long side reaches long_side, if any.
  HandlePtr thumbnail_covering(std::uint32_t long_side) const {
    const int count = heif_image_handle_get_number_of_thumbnails(primary());
    // With no thumbnails, or an implausible number of them, the caller falls back to the primary
    // image.
    if (count <= 0 || count > 64) return nullptr;
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    heif_image_handle_get_list_of_thumbnail_IDs(primary(), ids.data(), count);
    HandlePtr best;
    int best_side = INT_MAX;
    for (heif_item_id id : ids) {
      heif_image_handle* thumb = nullptr;
      // A thumbnail that cannot be opened is skipped, since the primary image can still serve.
      if (heif_image_handle_get_thumbnail(primary(), id, &thumb).code != heif_error_Ok) continue;
      HandlePtr held(thumb);
      const int side = std::max(heif_image_handle_get_width(thumb), heif_image_handle_get_height(thumb));
      // For a long side of 400 and thumbnails of 320, 512 and 1024, the first is too small and 512
      // wins over 1024. The 64-bit comparison keeps a long_side above INT_MAX from turning
      // negative.
      if (side >= static_cast<std::int64_t>(long_side) && side < best_side) {
        best_side = side;
        best = std::move(held);
      }
    }
    return best;
  }

  Image decode(heif_image_handle* handle) const {
    const int width = heif_image_handle_get_width(handle), height = heif_image_handle_get_height(handle);
    if (width <= 0 || height <= 0) throw DecodeError(prefix() + "the image has no size");
    // Checked before heif_decode_image, so that an oversized picture is refused before its pixels
    // are allocated.
    check_image_size(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    if (!options) throw DecodeError(prefix() + "out of memory");
    // Zero leaves rotation, mirroring and cropping to libheif; decode_heif relies on this when it
    // skips the EXIF orientation.
    options->ignore_transformations = 0;
    // Pictures with 10 or 12 bits per channel are reduced to 8, the only depth accepted after the
    // decode.
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    check(heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get()));
    std::unique_ptr<heif_image, ImageRelease> pixels(decoded);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    // The output is sized from the decoded picture rather than from the size the handle announced,
    // so that the copy below matches the plane really delivered.
    const int w = heif_image_get_width(decoded, heif_channel_interleaved);
    const int h = heif_image_get_height(decoded, heif_channel_interleaved);
    if (!plane || w <= 0 || h <= 0 || heif_image_get_bits_per_pixel_range(decoded, heif_channel_interleaved) != 8) {
      throw DecodeError(prefix() + "the decoded picture has an unexpected form");
    }
    Image image(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), alpha ? 4 : 3);
    if (static_cast<std::size_t>(stride) < image.stride()) throw DecodeError(prefix() + "the decoded picture is short");
    // Rows are copied one by one because libheif may pad its rows, making its stride larger than
    // the image's.
    for (int y = 0; y < h; ++y) std::memcpy(image.row(y), plane + static_cast<std::size_t>(y) * stride, image.stride());
    return image;
  }

  // The EXIF orientation of the primary image, 1 when it has none.
  std::uint32_t exif_orientation() const {
    heif_item_id id = 0;
    // Asks for one block at most, so only the first EXIF block is considered.
    if (heif_image_handle_get_list_of_metadata_block_IDs(primary(), "Exif", &id, 1) != 1) return 1;
    const std::size_t size = heif_image_handle_get_metadata_size(primary(), id);
    // The lower bound guarantees the 4-byte offset field read below and keeps size - 4 from
    // wrapping; the upper one limits the allocation.
    if (size < 4 || size > (64u << 20)) return 1;
    std::vector<std::uint8_t> block(size);
    if (heif_image_handle_get_metadata(primary(), id, block.data()).code != heif_error_Ok) return 1;
    // A 4-byte offset from the end of the offset field to the TIFF header.
    const std::uint64_t offset = read_be(block, 0, 4);
    if (offset > size - 4) return 1;
    // An offset of 6, which skips a leading "Exif\0\0", puts the TIFF header at byte 4 + 6 = 10.
    return orientation_from_tiff(std::span<const std::uint8_t>(block).subspan(4 + offset));
  }

  std::string prefix() const { return std::string(image_format_name(format_)) + ": "; }

 private:
  ImageFormat format_;
  // Declared before primary_, so it is destroyed after it and the handle is released while its
  // context still exists.
  std::unique_ptr<heif_context, ContextFree> context_;
  HandlePtr primary_;
};

}  // namespace

// A long_side of 0 asks for the full picture; otherwise the result may be a thumbnail, with its
// long side at least that large.
Image decode_heif(std::span<const std::uint8_t> data, std::uint32_t long_side) {
  HeifFile file(data);
  HandlePtr thumbnail = long_side > 0 ? file.thumbnail_covering(long_side) : nullptr;
  Image image = file.decode(thumbnail ? thumbnail.get() : file.primary());
  if (!heif_has_transformations(data)) {
    // Read from the primary image even when a thumbnail was decoded, so both come out turned the
    // same way.
    const std::uint32_t orientation = file.exif_orientation();
    if (orientation != 1) image = apply_orientation(std::move(image), orientation);
  }
  return image;
}

// A profile is optional, so every DecodeError, even for a file that cannot be opened, becomes an
// empty result here.
std::vector<std::uint8_t> heif_icc_profile(std::span<const std::uint8_t> data) {
  try {
    HeifFile file(data);
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(file.primary());
    // The remaining kind, nclx, describes colours by code numbers and has no ICC bytes to return.
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
    const std::size_t size = heif_image_handle_get_raw_color_profile_size(file.primary());
    if (size == 0 || size > (16u << 20)) return {};
    std::vector<std::uint8_t> profile(size);
    if (heif_image_handle_get_raw_color_profile(file.primary(), profile.data()).code != heif_error_Ok) return {};
    return profile;
  } catch (const DecodeError&) {
    return {};
  }
}

#else  // built without libheif

// Names the format by the same rule as HeifFile, so the message does not depend on the build.
Image decode_heif(std::span<const std::uint8_t> data, std::uint32_t) {
  throw DecodeError(cannot_read_text(detect_image_format(data) == ImageFormat::Avif ? ImageFormat::Avif : ImageFormat::Heif));
}

// Same answer as for a photo without a profile, so callers need not tell the builds apart.
std::vector<std::uint8_t> heif_icc_profile(std::span<const std::uint8_t>) { return {}; }

#endif

}  // namespace albora::intake

#include "intake/decoders/raw_decoder.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "intake/decoders/decode_memory_budget.hpp"
#include "intake/decoders/format_support.hpp"
#include "intake/decoders/image_limits.hpp"
#include "intake/decoders/jpeg_decoder.hpp"
#include "intake/decoders/raw_file_stream.hpp"
#include "intake/resample/geometry.hpp"

#if ALBORA_HAVE_LIBRAW
#include <libraw/libraw.h>
#endif

namespace albora::intake {

#if ALBORA_HAVE_LIBRAW

namespace {

// dcraw's flip bits (1 mirror left-right, 2 mirror top-bottom, 4 swap the axes, applied in
// that order) as the EXIF orientation that turns the stored pixels upright.
std::uint32_t exif_orientation_for_flip(int flip) {
  static constexpr std::uint32_t kOrientation[8] = {1, 2, 4, 3, 5, 8, 6, 7};
  return kOrientation[flip & 7];
}

struct ProcessedFree {
  void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};
using Processed = std::unique_ptr<libraw_processed_image_t, ProcessedFree>;

class RawFile {
 public:
  explicit RawFile(std::span<const std::uint8_t> data) : size_(data.size()), raw_(make_libraw()) {
    check(raw_->open_buffer(const_cast<std::uint8_t*>(data.data()), data.size()));
  }

  // Read from the open file as LibRaw asks; the preview's bytes then count against the decode
  // budget, since no copy of the whole file is held for them.
  RawFile(int fd, std::uint64_t size)
      : size_(size), stream_(std::make_unique<RawFileStream>(fd, size)), raw_(make_libraw()) {
    check(raw_->open_datastream(stream_.get()));
  }

  // The embedded preview, upright; nothing when the file has none LibRaw can hand out.
  std::optional<Image> preview(std::uint32_t long_side) {
    const libraw_thumbnail_t& thumb = raw_->imgdata.thumbnail;
    if (thumb.tlength == 0 || thumb.twidth == 0 || thumb.theight == 0) return std::nullopt;
    check_image_size(thumb.twidth, thumb.theight);
    // A preview reaching past the end of a cut file would be read with whatever memory held.
    const INT64 offset = raw_->get_internal_data_pointer()->internal_data.toffset;
    if (offset < 0 || static_cast<std::uint64_t>(offset) > size_ || thumb.tlength > size_ - offset) return std::nullopt;
    // LibRaw's copy of the preview and the one it hands out.
    if (stream_) reserve_decode_memory(std::uint64_t{thumb.tlength} * 2);
    if (raw_->unpack_thumb() != LIBRAW_SUCCESS) return std::nullopt;
    int error = 0;
    Processed processed(raw_->dcraw_make_mem_thumb(&error));
    if (!processed || error != LIBRAW_SUCCESS) return std::nullopt;
    if (data_error_) throw DecodeError("RAW: the file is truncated or damaged");
    std::optional<Image> image;
    const std::span<const std::uint8_t> bytes(processed->data, processed->data_size);
    if (processed->type == LIBRAW_IMAGE_JPEG) {
      try {
        FastJpegResult fast = decode_jpeg_scaled(bytes, long_side > 0 ? std::min<std::uint32_t>(long_side, 65535) : 65535, false);
        image = fast.image ? std::move(*fast.image) : decode_jpeg(bytes);
      } catch (const DecodeError& e) {
        throw DecodeError(std::string("RAW: the camera's preview cannot be read: ") + e.what());
      }
    } else if (processed->type == LIBRAW_IMAGE_BITMAP && processed->colors == 3 && processed->bits == 8) {
      image = to_image(*processed);
    } else {
      return std::nullopt;
    }
    return apply_orientation(std::move(*image), exif_orientation_for_flip(raw_->imgdata.sizes.flip));
  }

  // A full demosaic with the camera's white balance, at half size when that covers long_side.
  Image develop(std::uint32_t long_side) {
    const libraw_image_sizes_t& sizes = raw_->imgdata.sizes;
    check_image_size(sizes.width, sizes.height);
    const bool half = long_side > 0 && std::max(sizes.width, sizes.height) / 2 >= long_side;
    raw_->imgdata.params.half_size = half ? 1 : 0;
    // At its peak LibRaw holds the raw samples (2 bytes each), four 16-bit channels per
    // developed pixel and the 8-bit result, which is copied once more into our raster.
    const std::uint64_t out = std::uint64_t{sizes.width} * sizes.height / (half ? 4 : 1);
    reserve_decode_memory(std::uint64_t{sizes.raw_width} * sizes.raw_height * 2 + out * (8 + 3 + 3));
    check(raw_->unpack());
    check(raw_->dcraw_process());
    int error = 0;
    Processed processed(raw_->dcraw_make_mem_image(&error));
    check(error);
    if (!processed || processed->type != LIBRAW_IMAGE_BITMAP || processed->colors != 3 || processed->bits != 8) {
      throw DecodeError("RAW: the developed picture has an unexpected form");
    }
    if (data_error_) throw DecodeError("RAW: the file is truncated or damaged");
    return to_image(*processed);
  }

  static bool is_memory_error(const DecodeError& e) { return std::strstr(e.what(), "out of memory") != nullptr; }

 private:
  std::unique_ptr<LibRaw> make_libraw() {
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    // Data errors (a short read past a truncated file) are remembered, not printed; memory
    // errors come back as error codes.
    raw->set_dataerror_handler(&RawFile::on_data_error, this);
    raw->imgdata.params.use_camera_wb = 1;
    raw->imgdata.params.output_bps = 8;
    // The raw data itself never takes more than the process's whole decode budget.
    raw->imgdata.params.max_raw_memory_mb = static_cast<unsigned>(
        std::clamp<std::uint64_t>(decode_memory_budget().capacity() >> 20, 64, LIBRAW_MAX_ALLOC_MB_DEFAULT));
    return raw;
  }

  static void on_data_error(void* self, const char*, int) { static_cast<RawFile*>(self)->data_error_ = true; }

  static Image to_image(const libraw_processed_image_t& processed) {
    if (processed.width == 0 || processed.height == 0 ||
        std::uint64_t{processed.width} * processed.height * 3 > processed.data_size) {
      throw DecodeError("RAW: the picture is shorter than its size");
    }
    check_image_size(processed.width, processed.height);
    Image image(processed.width, processed.height, 3);
    std::memcpy(image.data(), processed.data, image.size_bytes());
    return image;
  }

  static void check(int code) {
    if (code == LIBRAW_SUCCESS) return;
    if (code == LIBRAW_UNSUFFICIENT_MEMORY || code == LIBRAW_MEMPOOL_OVERFLOW) throw DecodeError("RAW: out of memory");
    if (code == LIBRAW_FILE_UNSUPPORTED) throw DecodeError("RAW: the file is damaged or from a camera this system cannot read");
    throw DecodeError(std::string("RAW: ") + libraw_strerror(code));
  }

  std::uint64_t size_;                     // the file's bytes
  std::unique_ptr<RawFileStream> stream_;  // outlives raw_, which reads from it
  std::unique_ptr<LibRaw> raw_;
  bool data_error_ = false;
};

// Every failure names the format, whichever check found it.
template <typename Work>
RawDecode named(Work work) {
  try {
    return work();
  } catch (const DecodeError& e) {
    if (std::strncmp(e.what(), "RAW: ", 5) == 0) throw;
    throw DecodeError(std::string("RAW: ") + e.what());
  }
}

RawDecode preview_or_development(std::span<const std::uint8_t> data, std::uint32_t long_side) {
  RawFile file(data);
  if (std::optional<Image> preview = file.preview(long_side)) return {std::move(*preview), true};
  return {file.develop(long_side), false};
}

RawDecode development_or_preview(std::span<const std::uint8_t> data, std::uint32_t long_side) {
  try {
    RawFile file(data);
    return {file.develop(long_side), false};
  } catch (const DecodeError& e) {
    if (RawFile::is_memory_error(e)) throw;
    // A camera LibRaw can open but not develop still has the picture it made itself.
    RawFile again(data);
    if (std::optional<Image> preview = again.preview(long_side)) return {std::move(*preview), true};
    throw;
  }
}

}  // namespace

RawDecode decode_raw_preview(std::span<const std::uint8_t> data, std::uint32_t long_side) {
  return named([&] { return preview_or_development(data, long_side); });
}

RawDecode decode_raw(std::span<const std::uint8_t> data, std::uint32_t long_side) {
  return named([&] { return development_or_preview(data, long_side); });
}

std::optional<Image> decode_raw_preview_from_file(int fd, std::uint64_t size, std::uint32_t long_side) {
  try {
    RawFile file(fd, size);
    return file.preview(long_side);
  } catch (const DecodeError&) {
    // The whole file read into memory gives the same failure its full text, or a development.
    return std::nullopt;
  }
}

#else  // built without LibRaw

RawDecode decode_raw_preview(std::span<const std::uint8_t>, std::uint32_t) {
  throw DecodeError(cannot_read_text(ImageFormat::Raw));
}

RawDecode decode_raw(std::span<const std::uint8_t>, std::uint32_t) { throw DecodeError(cannot_read_text(ImageFormat::Raw)); }

std::optional<Image> decode_raw_preview_from_file(int, std::uint64_t, std::uint32_t) { return std::nullopt; }

#endif

}  // namespace albora::intake

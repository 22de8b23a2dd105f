// A decoded photo made ready for Cairo: upright, resampled once with the Lanczos resampler
// straight to the size it spans on the spread (never enlarged: Cairo scales up what the
// photo cannot give), in Cairo's premultiplied 32-bit layout.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>

#include "intake/image.hpp"
#include "intake/decoders/jpeg_decoder.hpp"
#include "intake/resample/resample.hpp"
#include "output/compositor/photo_placement.hpp"

namespace albora::output {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct PhotoSurface {
  SurfacePtr surface;
  Placement placement;
  // The whole photo at its drawn size is full_width × full_height pixels; the surface holds
  // only the part the frame shows (with a few pixels around it), from (window_x, window_y).
  std::uint32_t full_width = 0, full_height = 0;
  std::uint32_t window_x = 0, window_y = 0;
  // Pixel buffer the surface draws from; it lives as long as the surface.
  std::unique_ptr<std::uint8_t[]> pixels;
  // A camera RAW file that could not be developed gave its own embedded preview instead: the
  // print is of preview quality and the run says so.
  bool from_embedded_preview = false;
};

struct PhotoTimes {
  double decode_ms = 0;
  double resample_ms = 0;
};

// Decodes `file` (any format the general decoders read) at the smallest scale that covers
// `long_side`, places it for `item` and resamples it to the drawn size. Throws
// intake::DecodeError or std::bad_alloc; the caller holds the decode memory scope.
PhotoSurface prepare_photo(std::span<const std::uint8_t> file, const PhotoItem& item, std::uint32_t long_side,
                           PhotoTimes& times);

// The same from pixels already decoded and upright (RGB or RGBA), for tests and tools.
PhotoSurface prepare_photo(intake::Image upright, const PhotoItem& item);

// The part of a photo placed by `p` and resampled to full_width × full_height that a clipped
// item shows, in those pixels, with a margin for the drawing filter; the whole photo when the
// item is not clipped.
intake::PixelWindow visible_window(const PhotoItem& item, const Placement& p, std::uint32_t full_width,
                                   std::uint32_t full_height);

// The rows of a photo decoded (in its stored orientation, EXIF `orientation`) at w × h that
// preparing it for `item` reads.
intake::RowBand rows_needed(const PhotoItem& item, std::uint32_t orientation, std::uint32_t w, std::uint32_t h);

// `upright` (a window of an upright w × h picture) as the window of the picture stored with
// EXIF `orientation` that turns into it.
intake::PixelWindow stored_window(intake::PixelWindow upright, std::uint32_t w, std::uint32_t h, std::uint32_t orientation);

}  // namespace albora::output

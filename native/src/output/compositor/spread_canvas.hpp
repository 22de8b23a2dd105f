// The spread's bitmap while it is composed: an opaque Cairo surface (32 bits a pixel, the
// layout the JPEG and PNG encoders read in place) and the drawing of each kind of plan item.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "intake/colour/lab_profile.hpp"
#include "intake/encoders/image_encoder.hpp"
#include "output/compositor/photo_surface.hpp"
#include "output/compositor/print_plan.hpp"

namespace albora::output {

class SpreadCanvas {
 public:
  // Throws PlanError when the surface cannot be made (out of memory, a side beyond Cairo's).
  SpreadCanvas(std::uint32_t width, std::uint32_t height);
  ~SpreadCanvas();
  SpreadCanvas(const SpreadCanvas&) = delete;
  SpreadCanvas& operator=(const SpreadCanvas&) = delete;

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  cairo_t* context() { return cr_; }

  void fill(const FillItem& item);
  void outline(const OutlineItem& item);
  void photo(const PhotoItem& item, const PhotoSurface& photo);
  // Fresh noise blended with "overlay" so that it lightens and darkens alike.
  void grain(const GrainItem& item);
  // `page_height`: the trim's height, which sizes the badge.
  void badge(const BadgeItem& item, std::uint32_t page_height);

  // The pixels, every drawing finished (B, G, R, x on little-endian machines).
  intake::PixelRows pixels();
  // Converts every pixel from sRGB into a lab's colour space, in place.
  void convert(const intake::LabTransform& lab);
  // One pixel as R, G, B, for tests.
  Rgb at(std::uint32_t x, std::uint32_t y);

 private:
  std::uint32_t width_;
  std::uint32_t height_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

}  // namespace albora::output

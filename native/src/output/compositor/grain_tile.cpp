/*
 * Builds a square of random grey pixels by writing straight into the memory of a cairo surface,
 * which is why the flush comes before the writes and the dirty mark after them.
 */
#include "output/compositor/grain_tile.hpp"

#include <cstdint>
#include <random>

namespace albora::output {

SurfacePtr make_grain_tile() {
  SurfacePtr tile(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kGrainTileSize, kGrainTileSize));
  cairo_surface_flush(tile.get());
  std::uint8_t* data = cairo_image_surface_get_data(tile.get());
  if (!data) return tile;  // out of memory: an empty tile paints nothing
  const int stride = cairo_image_surface_get_stride(tile.get());
  std::minstd_rand random{std::random_device{}()};
  for (int y = 0; y < kGrainTileSize; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(stride) * y);
    for (int x = 0; x < kGrainTileSize; ++x) {
      const std::uint32_t grey = (random() >> 8) & 0xff;
      // The same byte goes into red, green and blue: 0x7f gives 0xff7f7f7f.
      row[x] = 0xff000000u | (grey << 16) | (grey << 8) | grey;
    }
  }
  cairo_surface_mark_dirty(tile.get());
  return tile;
}

}  // namespace albora::output

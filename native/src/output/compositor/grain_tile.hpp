// The grain of a cover: a 512-pixel tile of grey noise, fresh for every spread as on screen.
#pragma once

#include "output/compositor/photo_surface.hpp"

namespace albora::output {

inline constexpr int kGrainTileSize = 512;

SurfacePtr make_grain_tile();

}  // namespace albora::output

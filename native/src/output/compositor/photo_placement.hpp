// Where a photo of a given shape lands: the same geometry the page's renderer uses (a frame's
// cover fit moved, turned and scaled; a cover region's box that covers it at any turn with the
// offset clamped; a logo fitted inside its square), worked out once the photo's own
// proportions are known.
#pragma once

#include "output/compositor/print_plan.hpp"

namespace albora::output {

// Draw the photo centred at (cx, cy), turned by `rotation` degrees clockwise (y down), scaled
// by (sx, sy), at dw × dh before that scale.
struct Placement {
  double cx = 0, cy = 0, rotation = 0, sx = 1, sy = 1, dw = 0, dh = 0;

  // Output pixels the photo spans along its own axes.
  double drawn_width() const;
  double drawn_height() const;
};

// `aspect` is the photo's width ÷ height as decoded (upright); a non-positive or non-finite
// aspect counts as 1.
Placement place_photo(const PhotoItem& item, double aspect);

}  // namespace albora::output

// The most interesting point of a photo, for a first crop that keeps the subject: an attention
// map over a small grid (edges, saturation, skin tones), favouring the upper third as portraits
// do, and its weighted centre. A photo with nothing standing out answers its geometric centre.
#pragma once

#include "intake/image.hpp"

namespace albora::intake {

struct Focus {
  double x = 0.5;  // 0 left edge, 1 right edge
  double y = 0.5;  // 0 top edge, 1 bottom edge
};

// The grid's long side in cells: fine enough for a frame's crop, small enough to be cheap.
constexpr int kAttentionGrid = 64;

Focus attention_focus(const Image& image);

}  // namespace albora::intake

// Composing one spread from its plan: each photo read once (the original, else the stand-in
// the page sent: the album's display image or thumbnail), decoded at the smallest sufficient
// scale, resampled straight to its drawn size and drawn; then fills, outlines, badges, grain
// in the plan's order, and a cover's title block through the title painter. Pure library: no
// window, no bridge; the command and the tools call it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "output/compositor/cover_text_painter.hpp"
#include "output/compositor/print_plan.hpp"
#include "output/compositor/spread_canvas.hpp"

namespace albora::output {

using PhotoBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Where photos come from. `original` answers the file's bytes or null (its reason in `why`);
// `stand_in` the preview the page sent for a photo id, or null.
struct PhotoReader {
  std::function<PhotoBytes(const std::string& path, std::string& why)> original;
  std::function<PhotoBytes(const std::string& photo_id)> stand_in;
};

// Reads originals from disk (the decode budget counts them while held); no stand-ins.
PhotoReader disk_photo_reader();

// Milliseconds spent in each stage of one spread.
struct StageTimes {
  double read = 0, decode = 0, resample = 0, draw = 0, encode = 0, write = 0;
};

struct ComposeOutcome {
  // Photos drawn from a preview: the stand-in, because the original could not be read or
  // decoded, or a camera RAW original's own embedded preview, because it could not be developed.
  std::vector<std::string> from_stand_ins;
  // Photos drawn from nothing: neither the original nor a stand-in gave pixels.
  std::vector<std::string> missing;
  // Photos whose original failed while the page holds a stand-in it has not sent yet: the
  // canvas is incomplete, and the caller asks for them and composes again.
  std::vector<std::string> needs;
  StageTimes times;
};

// Draws `plan` onto `canvas` (of the plan's canvas size: the trim and its bleed). A title plan
// the painter refuses throws PlanError with the painter's text; out of memory throws std::bad_alloc.
ComposeOutcome compose_spread(const PrintPlan& plan, SpreadCanvas& canvas, const PhotoReader& photos,
                              CoverTextPainter* title_painter);

}  // namespace albora::output

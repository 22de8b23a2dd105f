// The print run's commands: the page sends one small plan a spread and the native half does
// the rest (reads and decodes the photos, composes, encodes, writes into the export folder or
// the PDF's save session). No photo or spread pixels cross the bridge; only previews the page
// holds for photos whose originals cannot be read.
//   originals_status {paths}       -> the paths that cannot be read now                 (task)
//   begin_print_run {session?, pages?} -> null; with a PDF save session, writes the PDF's
//                                   head for `pages` pages into it                       (inline)
//   print_stand_in (bytes; x-photo-id) -> null: the preview that stands in for a photo   (inline)
//   compose_spread {plan, output}  -> {written, page, fromPreviews, missing, needs, times} (task)
//       output {file, overwrite, format: "jpeg"|"png", quality, dpi}: a file in the export folder
//            | {pdfPage, widthPts, heightPts, quality, dpi}: page pdfPage of the run's PDF
//       `needs` lists photos whose previews must be sent (print_stand_in) before the call is
//       repeated; nothing is written then.
//   end_print_run {complete}       -> null; complete: the PDF's cross-reference table is written
//                                   (every page must be there), else the run is cancelled and
//                                   spreads still composing write nothing              (task)
// The painter of a cover's title block comes from Services::cover_text_painter (none: covers
// print without their title).
#pragma once

#include "shell/dispatcher.hpp"

namespace albora {

Reply originals_status(const Call& call, Services& services);
Reply begin_print_run(const Call& call, Services& services);
Reply print_stand_in(const Call& call, Services& services);
Reply compose_spread_command(const Call& call, Services& services);
Reply end_print_run(const Call& call, Services& services);

void register_print_commands(CommandTable& table);

}  // namespace albora

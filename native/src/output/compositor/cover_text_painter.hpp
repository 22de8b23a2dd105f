// Paints a cover's title block onto the spread being composed. The compositor draws photos,
// fills, grain and the logo itself and hands the title block (the cover plan's `title` member,
// exactly as the page sent it) to this painter, which shapes and draws the text with the same
// font files the web view uses.
#pragma once

#include <cairo.h>

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace albora::output {

class CoverTextPainter {
 public:
  virtual ~CoverTextPainter() = default;
  // `cr` draws in the spread's pixel space (origin top left, one unit per output pixel).
  // Returns an error text for a title plan it cannot read; never throws.
  virtual std::optional<std::string> paint(cairo_t* cr, const nlohmann::json& title) = 0;
};

}  // namespace albora::output

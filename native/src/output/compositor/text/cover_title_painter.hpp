// The cover's title block drawn with Pango and Cairo from the print fonts. The page's plan has
// already wrapped the block (see planTitleBlock in the interface): every line comes with its
// text, size, anchor (left edge, centre or right edge) and baseline, and is drawn as it is,
// never wrapped again; only the line's own width is measured here, to honour its anchor.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "output/compositor/cover_text_painter.hpp"
#include "output/compositor/text/print_fonts.hpp"

namespace albora::output {

// The face that shaped one run of a line.
struct ShapedRun {
  std::string text;
  std::string family;
  int weight = 0;
  bool italic = false;
  bool missing_glyphs = false;
};

class CoverTitlePainter final : public CoverTextPainter {
 public:
  explicit CoverTitlePainter(std::shared_ptr<PrintFonts> fonts) : fonts_(std::move(fonts)) {}
  std::optional<std::string> paint(cairo_t* cr, const nlohmann::json& title) override;

  // The runs each line of `title` is shaped into, line by line; empty when the plan is unreadable.
  std::vector<std::vector<ShapedRun>> shaped_runs(const nlohmann::json& title);

 private:
  std::shared_ptr<PrintFonts> fonts_;
};

// The painter the compositor is given, drawing with `fonts`.
std::unique_ptr<CoverTextPainter> make_cover_title_painter(std::shared_ptr<PrintFonts> fonts);

}  // namespace albora::output

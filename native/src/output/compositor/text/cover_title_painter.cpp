/*
 * Turns the JSON plan of a cover title into Pango layouts and draws them on a Cairo context. The
 * whole plan is checked and copied into a Plan before the first mark is made, so an unreadable
 * title leaves the picture untouched. Each line then becomes a layout of its own, placed by its
 * anchor and baseline and painted in a group with its shadow beneath the text. Drawing and the
 * report of shaped runs share the reader and the layout code, and both use the font map only
 * inside the callback that lends it.
 */
#include "output/compositor/text/cover_title_painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>
#include <pango/pangocairo.h>

namespace albora::output {
namespace {

constexpr std::size_t kMaxLines = 256;
constexpr std::size_t kMaxLineBytes = 4096;
constexpr double kMaxCoordinate = 1e6;
// The limits also keep later conversions to int in range: a size or letter spacing of 1e5 becomes
// 1e5 * 1024 = 102,400,000 Pango units, well inside an int.
constexpr double kMaxSize = 1e5;
// A shadow's blur is drawn into a mask of the text's size plus three deviations a side.
constexpr double kMaxBlur = 2000;
// The mask takes about one byte a pixel, so this holds it to roughly 64 MB.
constexpr double kMaxMaskPixels = 64e6;

// Channels run from 0 to 1, as Cairo takes them, and are not premultiplied by alpha.
struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};

// As read_plan leaves it, the text is valid UTF-8 without CR or LF, and opacity lies between 0 and
// 1.
struct Line {
  std::string text;
  double size = 0;
  double x = 0;
  double y = 0;
  int align = 0;  // -1 left, 0 centre, 1 right
  double opacity = 1;
};

struct Shadow {
  Rgba color;
  double blur = 0;
  double dx = 0;
  double dy = 0;
};

struct Plan {
  std::vector<Line> lines;
  std::string families;  // Pango's comma-separated list
  int weight = 400;
  bool italic = false;
  Rgba color;
  double letter_spacing = 0;
  std::optional<Shadow> shadow;
};

// Carries the message paint returns. It is not a std::exception, so both public methods catch it
// separately.
struct Unreadable {
  std::string text;
};

// Both ends of the range are allowed. Anything else throws, so callers can scale or round the
// result without checking it again.
double number(const nlohmann::json& j, const char* key, double low, double high) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number()) throw Unreadable{std::string("title plan: no number ") + key};
  const double value = it->get<double>();
  if (!std::isfinite(value) || value < low || value > high) throw Unreadable{std::string("title plan: ") + key + " out of range"};
  return value;
}

// The reference points into `j`, so it holds only while that JSON value lives unchanged.
const std::string& text(const nlohmann::json& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_string()) throw Unreadable{std::string("title plan: no text ") + key};
  return it->get_ref<const std::string&>();
}

// "#rgb", "#rrggbb", "#rrggbbaa", "rgb(r, g, b)" or "rgba(r, g, b, a)": the colours the plan writes.
Rgba colour(const std::string& s) {
  Rgba c;
  unsigned v[4] = {0, 0, 0, 255};
  const auto hex = [&](std::size_t digits) {
    // Each digit is checked first because std::stoul would stop quietly at a bad character that
    // follows a good one.
    for (std::size_t i = 1; i < s.size(); ++i) {
      if (!g_ascii_isxdigit(s[i])) throw Unreadable{"title plan: unreadable colour"};
    }
    const std::size_t per = digits == 3 ? 1 : 2;
    for (std::size_t i = 0; i < digits / per && i < 4; ++i) {
      const unsigned value = static_cast<unsigned>(std::stoul(s.substr(1 + i * per, per), nullptr, 16));
      // A single digit stands for a doubled one, so 8 becomes 8 * 17 = 136. "#f80" reads as 255,
      // 136, 0 and keeps the opaque 255 in v[3].
      v[i] = per == 1 ? value * 17 : value;
    }
  };
  if (!s.empty() && s[0] == '#' && (s.size() == 4 || s.size() == 7 || s.size() == 9)) {
    hex(s.size() - 1);
  } else if (s.starts_with("rgb(") || s.starts_with("rgba(")) {
    double r = 0, g = 0, b = 0, a = 1;
    // Three values are enough and leave alpha at 1. Channels are on a 0 to 255 scale but alpha is
    // not: "rgba(255, 0, 0, 0.5)" gives 1, 0, 0, 0.5.
    const int read = std::sscanf(s.c_str() + s.find('(') + 1, "%lf , %lf , %lf , %lf", &r, &g, &b, &a);
    if (read < 3 || !std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b) || !std::isfinite(a)) throw Unreadable{"title plan: unreadable colour"};
    return {std::clamp(r, 0.0, 255.0) / 255, std::clamp(g, 0.0, 255.0) / 255, std::clamp(b, 0.0, 255.0) / 255, std::clamp(a, 0.0, 1.0)};
  } else {
    throw Unreadable{"title plan: unreadable colour"};
  }
  return {v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0};
}

// Throws at the first value it cannot accept, except for italic and opacity: when missing or of
// the wrong type they fall back to upright and opaque. An absent or null shadow means none.
Plan read_plan(const nlohmann::json& title) {
  if (!title.is_object()) throw Unreadable{"title plan: not an object"};
  Plan plan;
  std::string families;
  for (const std::string& name : parse_family_list(text(title, "family"))) {
    // Pango separates families with commas; a name with one cannot be asked for.
    if (name.find(',') != std::string::npos || !g_utf8_validate(name.c_str(), static_cast<gssize>(name.size()), nullptr)) continue;
    families += (families.empty() ? "" : ",") + name;
  }
  plan.families = families.empty() ? "serif" : families;
  plan.weight = static_cast<int>(std::lround(number(title, "weight", 1, 1000)));
  const auto italic = title.find("italic");
  plan.italic = italic != title.end() && italic->is_boolean() && italic->get<bool>();
  plan.color = colour(text(title, "color"));
  plan.letter_spacing = number(title, "letterSpacing", -kMaxSize, kMaxSize);
  const auto shadow = title.find("shadow");
  if (shadow != title.end() && !shadow->is_null()) {
    if (!shadow->is_object()) throw Unreadable{"title plan: unreadable shadow"};
    plan.shadow = Shadow{colour(text(*shadow, "color")), number(*shadow, "blur", 0, kMaxBlur),
                         number(*shadow, "offsetX", -kMaxCoordinate, kMaxCoordinate),
                         number(*shadow, "offsetY", -kMaxCoordinate, kMaxCoordinate)};
  }
  const auto lines = title.find("lines");
  if (lines == title.end() || !lines->is_array()) throw Unreadable{"title plan: no lines"};
  if (lines->size() > kMaxLines) throw Unreadable{"title plan: too many lines"};
  for (const nlohmann::json& item : *lines) {
    if (!item.is_object()) throw Unreadable{"title plan: unreadable line"};
    Line line;
    line.text = text(item, "text");
    if (line.text.size() > kMaxLineBytes || !g_utf8_validate(line.text.c_str(), static_cast<gssize>(line.text.size()), nullptr)) {
      throw Unreadable{"title plan: unreadable line text"};
    }
    // One line each: a line break inside would make Pango wrap what the page already wrapped.
    std::replace_if(line.text.begin(), line.text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    line.size = number(item, "size", 0, kMaxSize);
    line.x = number(item, "x", -kMaxCoordinate, kMaxCoordinate);
    line.y = number(item, "y", -kMaxCoordinate, kMaxCoordinate);
    const std::string& align = text(item, "align");
    line.align = align == "left" ? -1 : align == "right" ? 1 : align == "center" ? 0 : throw Unreadable{"title plan: unknown alignment"};
    const auto opacity = item.find("opacity");
    line.opacity = opacity != item.end() && opacity->is_number() && std::isfinite(opacity->get<double>())
                       ? std::clamp(opacity->get<double>(), 0.0, 1.0)
                       : 1.0;
    plan.lines.push_back(std::move(line));
  }
  return plan;
}

// Print text is laid out unhinted, so advances scale with the size as in the web view.
PangoContext* print_context(PangoFontMap* map, cairo_t* cr) {
  PangoContext* context = pango_font_map_create_context(map);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  // Matches the context to the target's transformation and surface. shaped_runs has no target and
  // passes null, so it shapes without one.
  if (cr) pango_cairo_update_context(cr, context);
  return context;
}

PangoLayout* line_layout(PangoContext* context, const Plan& plan, const Line& line) {
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, plan.families.c_str());
  pango_font_description_set_weight(font, static_cast<PangoWeight>(plan.weight));
  pango_font_description_set_style(font, plan.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // An absolute size needs no conversion from points: 48 becomes 48 * 1024 = 49,152. The floor of
  // 1 keeps it positive for the zero sizes shaped_runs lays out too.
  pango_font_description_set_absolute_size(font, std::max(1.0, line.size * PANGO_SCALE));
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  // Together with a width of -1, which turns wrapping off, this keeps the layout to the single
  // line that layout_origin and shaped_runs count on.
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_width(layout, -1);
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(static_cast<int>(std::lround(plan.letter_spacing * PANGO_SCALE))));
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  pango_layout_set_text(layout, line.text.c_str(), static_cast<int>(line.text.size()));
  return layout;
}

// Where the layout's top left goes: the line's left edge from its anchor, its baseline on y. CSS
// spaces after every character, Pango only between them, so the line is one spacing wider.
std::pair<double, double> layout_origin(PangoLayout* layout, const Plan& plan, const Line& line) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const double width = static_cast<double>(logical.width) / PANGO_SCALE + (line.text.empty() ? 0 : plan.letter_spacing);
  const double left = line.align < 0 ? line.x : line.align > 0 ? line.x - width : line.x - width / 2;
  return {left, line.y - static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE};
}

// Three box blurs stand in for the Gaussian of deviation `sigma` (as browsers draw a shadow).
void blur_alpha(cairo_surface_t* surface, double sigma) {
  // `d` is the width of each box: a sigma of 5 gives floor(9.4 + 0.5) = 9. A box of one pixel
  // changes nothing, so a sigma under about 0.8 leaves the mask sharp.
  const int d = static_cast<int>(std::floor(sigma * 3 * std::sqrt(2 * M_PI) / 4 + 0.5));
  if (d < 2) return;
  // Cairo must finish its pending drawing before the bytes are read directly, and mark_dirty must
  // tell it afterwards that they changed.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<unsigned char> scratch(static_cast<std::size_t>(std::max(w, h)));
  // Blurs one row or column in place. `step` is the distance in bytes between neighbours: 1 along
  // a row, the stride down a column. Samples beyond the ends count as 0.
  const auto pass = [&](unsigned char* start, int count, int step) {
    for (int round = 0; round < 3; ++round) {
      const int radius_left = d / 2;
      const int radius_right = d - radius_left - 1;
      int sum = 0;
      for (int i = -radius_left; i <= radius_right; ++i) sum += (i >= 0 && i < count) ? start[i * step] : 0;
      for (int i = 0; i < count; ++i) {
        scratch[static_cast<std::size_t>(i)] = static_cast<unsigned char>(sum / d);
        const int out = i - radius_left;
        const int in = i + radius_right + 1;
        // One sample leaves the window and one enters, so the cost does not grow with `d`. Results
        // wait in scratch because `start` must still supply the samples of this round unblurred.
        sum -= (out >= 0 && out < count) ? start[out * step] : 0;
        sum += (in >= 0 && in < count) ? start[in * step] : 0;
      }
      for (int i = 0; i < count; ++i) start[i * step] = scratch[static_cast<std::size_t>(i)];
    }
  };
  for (int y = 0; y < h; ++y) pass(data + y * stride, w, 1);
  for (int x = 0; x < w; ++x) pass(data + x, h, stride);
  cairo_surface_mark_dirty(surface);
}

// A blur of 0.5 or less is drawn as plain shifted text. A larger one goes through an alpha mask
// that is blurred and then filled with the shadow's colour.
void draw_shadow(cairo_t* cr, PangoLayout* layout, double left, double top, const Shadow& shadow) {
  cairo_set_source_rgba(cr, shadow.color.r, shadow.color.g, shadow.color.b, shadow.color.a);
  if (shadow.blur <= 0.5) {
    cairo_move_to(cr, left + shadow.dx, top + shadow.dy);
    pango_cairo_show_layout(cr, layout);
    return;
  }
  PangoRectangle ink;
  pango_layout_get_pixel_extents(layout, &ink, nullptr);
  const double sigma = shadow.blur / 2;
  const double margin = std::ceil(3 * sigma) + 2;
  // The mask covers the blurred text where it can show: within the target's clip (plus the
  // blur's reach, so the edge of the clip still gets the tail of the blur).
  double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  // The clip is moved back by the shadow's offset because the mask is shifted only when painted.
  // With a margin of 17, dx of 4, a clip from 0 and ink starting at -500, ox is max(-517, -21) =
  // -21, which lands at -17 on the target.
  const double ox = std::floor(std::max(left + ink.x - margin, cx0 - shadow.dx - margin));
  const double oy = std::floor(std::max(top + ink.y - margin, cy0 - shadow.dy - margin));
  const double w = std::ceil(std::min(left + ink.x + ink.width + margin, cx1 - shadow.dx + margin)) - ox;
  const double h = std::ceil(std::min(top + ink.y + ink.height + margin, cy1 - shadow.dy + margin)) - oy;
  // Blank text has no ink, and a shadow wholly out of reach of the clip gives no positive size.
  // Then, as for a mask over the limit, only the shadow is left out.
  if (ink.width <= 0 || ink.height <= 0 || w <= 0 || h <= 0 || w * h > kMaxMaskPixels) return;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(w), static_cast<int>(h));
  cairo_t* m = cairo_create(mask);
  // The mask keeps the target's sub-pixel position so the shadow lines up with the text.
  cairo_move_to(m, left - ox, top - oy);
  pango_cairo_show_layout(m, layout);
  cairo_destroy(m);
  blur_alpha(mask, sigma);
  // The mask supplies only alpha; the colour is the source set at the start of the function.
  cairo_mask_surface(cr, mask, ox + shadow.dx, oy + shadow.dy);
  cairo_surface_destroy(mask);
}

}  // namespace

// Gives no value on success and the error's text otherwise, including for standard exceptions
// thrown while reading or drawing.
std::optional<std::string> CoverTitlePainter::paint(cairo_t* cr, const nlohmann::json& title) {
  std::optional<std::string> error;
  try {
    const Plan plan = read_plan(title);
    fonts_->with_font_map([&](PangoFontMap* map) {
      PangoContext* context = print_context(map, cr);
      for (const Line& line : plan.lines) {
        if (line.text.empty() || line.size <= 0) continue;
        PangoLayout* layout = line_layout(context, plan, line);
        const auto [left, top] = layout_origin(layout, plan, line);
        cairo_save(cr);
        // The line's opacity covers text and shadow together, as CSS opacity does.
        cairo_push_group(cr);
        if (plan.shadow) draw_shadow(cr, layout, left, top, *plan.shadow);
        // Must follow the shadow, which leaves its own colour as the source.
        cairo_set_source_rgba(cr, plan.color.r, plan.color.g, plan.color.b, plan.color.a);
        cairo_move_to(cr, left, top);
        pango_cairo_show_layout(cr, layout);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, line.opacity);
        cairo_restore(cr);
        g_object_unref(layout);
      }
      g_object_unref(context);
    });
    // An error stays on the Cairo context once it occurs, so one check after the last line covers
    // them all.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) error = std::string("title drawing failed: ") + cairo_status_to_string(cairo_status(cr));
  } catch (const Unreadable& unreadable) {
    error = unreadable.text;
  } catch (const std::exception& e) {
    error = std::string("title drawing failed: ") + e.what();
  }
  return error;
}

// Unlike paint, this keeps lines that are empty or of size 0, so entry i belongs to line i of the
// plan.
std::vector<std::vector<ShapedRun>> CoverTitlePainter::shaped_runs(const nlohmann::json& title) {
  std::vector<std::vector<ShapedRun>> lines;
  try {
    const Plan plan = read_plan(title);
    fonts_->with_font_map([&](PangoFontMap* map) {
      PangoContext* context = print_context(map, nullptr);
      for (const Line& line : plan.lines) {
        PangoLayout* layout = line_layout(context, plan, line);
        std::vector<ShapedRun> runs;
        PangoLayoutLine* first = pango_layout_get_line_readonly(layout, 0);
        for (GSList* item = first ? first->runs : nullptr; item; item = item->next) {
          const auto* run = static_cast<PangoGlyphItem*>(item->data);
          ShapedRun shaped;
          shaped.text = line.text.substr(static_cast<std::size_t>(run->item->offset), static_cast<std::size_t>(run->item->length));
          // Describes the font Pango chose for the run, which after a fallback can differ from the
          // family asked for.
          PangoFontDescription* used = pango_font_describe(run->item->analysis.font);
          shaped.family = pango_font_description_get_family(used) ? pango_font_description_get_family(used) : "";
          shaped.weight = pango_font_description_get_weight(used);
          shaped.italic = pango_font_description_get_style(used) != PANGO_STYLE_NORMAL;
          pango_font_description_free(used);
          for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            if (run->glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) shaped.missing_glyphs = true;
          }
          runs.push_back(std::move(shaped));
        }
        lines.push_back(std::move(runs));
        g_object_unref(layout);
      }
      g_object_unref(context);
    });
  } catch (const Unreadable&) {
    lines.clear();
  } catch (const std::exception&) {
    lines.clear();
  }
  return lines;
}

std::unique_ptr<CoverTextPainter> make_cover_title_painter(std::shared_ptr<PrintFonts> fonts) {
  return std::make_unique<CoverTitlePainter>(std::move(fonts));
}

}  // namespace albora::output

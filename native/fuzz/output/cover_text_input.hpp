// One fuzz input for the cover title: two bytes of length, that many bytes of an uploaded font
// (registered through its data address), then a title plan as JSON text, painted onto a small
// surface. Shared by the fuzz target and the replay of its findings.
#pragma once

#include <cairo.h>
#include <glib.h>

#include <cstdint>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "output/compositor/text/cover_title_painter.hpp"

namespace albora::output {

inline void paint_cover_text_input(const std::shared_ptr<PrintFonts>& fonts, std::span<const std::uint8_t> input) {
  if (input.size() < 2) return;
  const std::size_t font_size = std::min<std::size_t>(input.size() - 2, (std::size_t{input[0]} << 8) | input[1]);
  const auto font = input.subspan(2, font_size);
  const auto plan_text = input.subspan(2 + font_size);
  std::string family = "Marcellus";
  if (!font.empty()) {
    gchar* encoded = g_base64_encode(font.data(), font.size());
    try {
      family = "'" + fonts->register_upload(std::string("data:font/ttf;base64,") + encoded) + "', Marcellus";
    } catch (const CommandError&) {
    }
    g_free(encoded);
  }
  nlohmann::json plan = nlohmann::json::parse(plan_text.begin(), plan_text.end(), nullptr, false);
  if (plan.is_object() && !plan.contains("family")) plan["family"] = family;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 256, 256);
  cairo_t* cr = cairo_create(surface);
  CoverTitlePainter painter(fonts);
  (void)painter.paint(cr, plan);
  (void)painter.shaped_runs(plan);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace albora::output

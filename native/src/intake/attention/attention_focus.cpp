#include "intake/attention/attention_focus.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace albora::intake {

namespace {

struct Cell {
  float r = 0, g = 0, b = 0;
};

// Box-averages the raster into a grid whose long side has kAttentionGrid cells.
std::vector<Cell> grid_of(const Image& image, int& cols, int& rows) {
  const std::uint32_t w = image.width(), h = image.height();
  const double step = static_cast<double>(std::max(w, h)) / kAttentionGrid;
  cols = std::max(1, static_cast<int>(std::lround(w / std::max(step, 1.0))));
  rows = std::max(1, static_cast<int>(std::lround(h / std::max(step, 1.0))));
  std::vector<Cell> cells(static_cast<std::size_t>(cols) * rows);
  std::vector<std::uint32_t> counts(cells.size(), 0);
  const int channels = image.channels();
  for (std::uint32_t y = 0; y < h; ++y) {
    const int row = std::min(rows - 1, static_cast<int>(static_cast<std::uint64_t>(y) * rows / h));
    const std::uint8_t* p = image.row(y);
    for (std::uint32_t x = 0; x < w; ++x, p += channels) {
      const int col = std::min(cols - 1, static_cast<int>(static_cast<std::uint64_t>(x) * cols / w));
      Cell& cell = cells[static_cast<std::size_t>(row) * cols + col];
      if (channels >= 3) {
        cell.r += p[0];
        cell.g += p[1];
        cell.b += p[2];
      } else {
        cell.r += p[0];
        cell.g += p[0];
        cell.b += p[0];
      }
      ++counts[static_cast<std::size_t>(row) * cols + col];
    }
  }
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const float n = counts[i] ? static_cast<float>(counts[i]) : 1.0f;
    cells[i].r /= n * 255.0f;
    cells[i].g /= n * 255.0f;
    cells[i].b /= n * 255.0f;
  }
  return cells;
}

float luma(const Cell& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

float saturation(const Cell& c) {
  const float hi = std::max({c.r, c.g, c.b});
  const float lo = std::min({c.r, c.g, c.b});
  return hi > 0.05f ? (hi - lo) / hi : 0.0f;
}

// The classic chroma box for skin in YCbCr (Cb 80 to 125, Cr 135 to 175), with soft edges and
// only where red leads, so that greys and cool colours never count.
float skin(const Cell& c) {
  if (luma(c) < 0.2f || c.r <= c.g || c.r <= c.b) return 0.0f;
  const float cb = (0.5f - 0.168736f * c.r - 0.331264f * c.g + 0.5f * c.b) * 255.0f;
  const float cr = (0.5f + 0.5f * c.r - 0.418688f * c.g - 0.081312f * c.b) * 255.0f;
  const float dcb = std::max({0.0f, 80.0f - cb, cb - 125.0f});
  const float dcr = std::max({0.0f, 135.0f - cr, cr - 175.0f});
  return std::exp(-(dcb * dcb + dcr * dcr) / 32.0f);
}

// Weight of a row at height t (0 top, 1 bottom): a gentle lift around the upper third line.
float upper_third(float t) {
  const float d = (t - 1.0f / 3.0f) / 0.25f;
  return 1.0f + 0.35f * std::exp(-0.5f * d * d);
}

}  // namespace

Focus attention_focus(const Image& image) {
  Focus focus;
  if (image.empty() || image.width() < 2 || image.height() < 2) return focus;
  int cols = 0, rows = 0;
  const std::vector<Cell> cells = grid_of(image, cols, rows);
  if (cols < 3 || rows < 3) return focus;
  auto at = [&](int x, int y) -> const Cell& { return cells[static_cast<std::size_t>(y) * cols + x]; };

  std::vector<float> score(cells.size(), 0.0f);
  float peak = 0.0f;
  for (int y = 1; y + 1 < rows; ++y) {
    for (int x = 1; x + 1 < cols; ++x) {
      // Sobel on the grid's luminance: where detail and outlines are.
      const float gx = (luma(at(x + 1, y - 1)) + 2 * luma(at(x + 1, y)) + luma(at(x + 1, y + 1))) -
                       (luma(at(x - 1, y - 1)) + 2 * luma(at(x - 1, y)) + luma(at(x - 1, y + 1)));
      const float gy = (luma(at(x - 1, y + 1)) + 2 * luma(at(x, y + 1)) + luma(at(x + 1, y + 1))) -
                       (luma(at(x - 1, y - 1)) + 2 * luma(at(x, y - 1)) + luma(at(x + 1, y - 1)));
      const float edge = std::min(1.0f, std::sqrt(gx * gx + gy * gy) / 2.0f);
      const Cell& c = at(x, y);
      const float s = 0.5f * edge + 0.25f * saturation(c) + 0.45f * skin(c);
      score[static_cast<std::size_t>(y) * cols + x] = s;
      peak = std::max(peak, s);
    }
  }
  // Nothing stands out: leave the photo centred.
  if (peak < 0.02f) return focus;

  // Saturation alone colours a whole field evenly; what counts is what rises above the photo's
  // own level, so the mean is taken off before weighting.
  double mean = 0.0;
  for (int y = 1; y + 1 < rows; ++y) {
    for (int x = 1; x + 1 < cols; ++x) mean += score[static_cast<std::size_t>(y) * cols + x];
  }
  mean /= static_cast<double>((cols - 2) * (rows - 2));
  double total = 0.0, sx = 0.0, sy = 0.0;
  for (int y = 1; y + 1 < rows; ++y) {
    const float bias = upper_third((y + 0.5f) / rows);
    for (int x = 1; x + 1 < cols; ++x) {
      const double above = score[static_cast<std::size_t>(y) * cols + x] - mean;
      if (above <= 1e-6) continue;
      const double w = above * above * bias;
      total += w;
      sx += w * (x + 0.5);
      sy += w * (y + 0.5);
    }
  }
  if (total <= 1e-9) return focus;
  focus.x = std::clamp(sx / total / cols, 0.0, 1.0);
  focus.y = std::clamp(sy / total / rows, 0.0, 1.0);
  return focus;
}

}  // namespace albora::intake

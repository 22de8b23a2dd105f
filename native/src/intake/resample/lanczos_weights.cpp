#include "intake/resample/lanczos_weights.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace albora::intake {

namespace {

constexpr double kRadius = 3.0;

double sinc(double x) {
  if (x == 0.0) return 1.0;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double lanczos3(double x) { return std::abs(x) < kRadius ? sinc(x) * sinc(x / kRadius) : 0.0; }

}  // namespace

AxisWeights lanczos3_weights(std::uint32_t in_size, std::uint32_t out_size) {
  const double scale = static_cast<double>(in_size) / out_size;
  const double filter_scale = std::max(scale, 1.0);
  const double support = kRadius * filter_scale;

  // First pass: real-valued windows, quantised, trimmed of zero ends.
  std::vector<std::uint32_t> first(out_size);
  std::vector<std::vector<std::int32_t>> windows(out_size);
  std::uint32_t taps = 1;
  for (std::uint32_t i = 0; i < out_size; ++i) {
    const double centre = (i + 0.5) * scale;
    const auto lo = static_cast<std::int64_t>(std::max(0.0, std::floor(centre - support + 0.5)));
    const auto hi = static_cast<std::int64_t>(std::min<double>(in_size, std::floor(centre + support + 0.5)));
    std::vector<double> w;
    double total = 0.0;
    for (std::int64_t x = lo; x < hi; ++x) {
      const double v = lanczos3((x - centre + 0.5) / filter_scale);
      w.push_back(v);
      total += v;
    }
    std::vector<std::int32_t> q(w.size());
    std::int32_t sum = 0;
    for (std::size_t k = 0; k < w.size(); ++k) {
      q[k] = static_cast<std::int32_t>(std::lround(w[k] / total * (1 << kWeightBits)));
      sum += q[k];
    }
    // Rounding may leave the sum a little off 1.0: the largest weight absorbs the difference,
    // so a flat area stays exactly flat.
    if (q.empty()) {
      q.push_back(1 << kWeightBits);
    } else {
      auto largest = std::max_element(q.begin(), q.end());
      *largest += (1 << kWeightBits) - sum;
    }
    std::size_t begin = 0, end = q.size();
    while (end - begin > 1 && q[begin] == 0) ++begin;
    while (end - begin > 1 && q[end - 1] == 0) --end;
    first[i] = static_cast<std::uint32_t>(lo + static_cast<std::int64_t>(begin));
    windows[i].assign(q.begin() + static_cast<std::ptrdiff_t>(begin), q.begin() + static_cast<std::ptrdiff_t>(end));
    taps = std::max<std::uint32_t>(taps, static_cast<std::uint32_t>(windows[i].size()));
  }

  // Second pass: one padded width for every output, windows shifted left where they would run
  // past the end so that vector loads stay inside the row whenever the row is wide enough.
  AxisWeights axis;
  axis.taps = (taps + 3) & ~3u;
  axis.start.resize(out_size);
  axis.weights.assign(std::size_t{out_size} * axis.taps, 0);
  for (std::uint32_t i = 0; i < out_size; ++i) {
    std::uint32_t start = first[i];
    std::uint32_t offset = 0;
    if (start + axis.taps > in_size) {
      const std::uint32_t overrun = start + axis.taps - in_size;
      offset = std::min(overrun, start);
      start -= offset;
    }
    axis.start[i] = start;
    std::int16_t* w = &axis.weights[std::size_t{i} * axis.taps + offset];
    for (std::size_t k = 0; k < windows[i].size(); ++k) w[k] = static_cast<std::int16_t>(windows[i][k]);
  }
  return axis;
}

}  // namespace albora::intake

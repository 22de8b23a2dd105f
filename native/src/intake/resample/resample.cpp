/*
 * Downscales rasters with separable Lanczos-3 passes, rows before columns. The entry points lower
 * the requested level to what the processor has and clamp the sizes; the resize helpers then
 * compute one axis's fixed-point weights, allocate the target and pass raw pointers to the kernel
 * for that level. The windowed variant runs the same passes over slices of the same weight tables.
 */
#include "intake/resample/resample.hpp"

#include <algorithm>
#include <vector>

#include "intake/resample/lanczos_weights.hpp"
#include "intake/resample/resample_kernels.hpp"

namespace albora::intake {

namespace kernels {

namespace {
// Half a unit of the final shift: sums start from it, so that the shift rounds to nearest instead
// of down.
constexpr std::int32_t kRounding = 1 << (kWeightBits - 1);

// Expects a sum that already includes kRounding. Lanczos weights can be negative, so next to a
// sharp edge the sum can fall below 0 or rise above 255, and a plain cast would wrap around.
std::uint8_t clamp_to_byte(std::int32_t sum) {
  const std::int32_t v = sum >> kWeightBits;
  return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}
}  // namespace

// The plain form of the arithmetic that the vector kernels must reproduce byte for byte. A change
// to rounding or clamping here has to be made in them too.
void horizontal_scalar(const HorizontalPass& p) {
  const int c = p.channels;
  for (std::uint32_t y = 0; y < p.rows; ++y) {
    const std::uint8_t* row = p.source + y * p.source_stride;
    std::uint8_t* out = p.target + y * p.target_stride;
    for (std::uint32_t x = 0; x < p.target_width; ++x) {
      const std::uint8_t* s = row + std::size_t{p.start[x]} * c;
      const std::int16_t* w = p.weights + std::size_t{x} * p.taps;
      std::int32_t sum[4] = {kRounding, kRounding, kRounding, kRounding};
      for (std::uint32_t k = 0; k < p.taps; ++k) {
        for (int ch = 0; ch < c; ++ch) sum[ch] += w[k] * s[k * c + ch];
      }
      for (int ch = 0; ch < c; ++ch) out[x * c + ch] = clamp_to_byte(sum[ch]);
    }
  }
}

void vertical_scalar(const VerticalPass& p) {
  // One running sum per byte of a row, so that source rows are added whole, one after another,
  // instead of walking down each column.
  std::vector<std::int32_t> sum(p.row_bytes);
  for (std::uint32_t y = 0; y < p.target_rows; ++y) {
    std::fill(sum.begin(), sum.end(), kRounding);
    const std::int16_t* w = p.weights + std::size_t{y} * p.taps;
    for (std::uint32_t k = 0; k < p.taps; ++k) {
      // Zero-padded taps add nothing, and skipping them saves a walk over a whole row.
      if (w[k] == 0) continue;
      const std::uint32_t source_row = std::min(p.start[y] + k, p.source_rows - 1);
      const std::uint8_t* s = p.source + source_row * p.row_bytes;
      for (std::size_t x = 0; x < p.row_bytes; ++x) sum[x] += w[k] * s[x];
    }
    // The same row_bytes spaces the rows of source and target, so both images must have equal
    // strides.
    std::uint8_t* out = p.target + y * p.row_bytes;
    for (std::size_t x = 0; x < p.row_bytes; ++x) out[x] = clamp_to_byte(sum[x]);
  }
}

}  // namespace kernels

namespace {

using HorizontalKernel = void (*)(const kernels::HorizontalPass&);
using VerticalKernel = void (*)(const kernels::VerticalPass&);

// Does not check the processor: callers must have lowered the level already, or the kernel would
// run instructions that the machine lacks.
HorizontalKernel horizontal_kernel(SimdLevel level) {
  switch (level) {
    case SimdLevel::Avx2: return kernels::horizontal_avx2;
    case SimdLevel::Sse41: return kernels::horizontal_sse41;
    case SimdLevel::Scalar: break;
  }
  return kernels::horizontal_scalar;
}

VerticalKernel vertical_kernel(SimdLevel level) {
  switch (level) {
    case SimdLevel::Avx2: return kernels::vertical_avx2;
    case SimdLevel::Sse41: return kernels::vertical_sse41;
    case SimdLevel::Scalar: break;
  }
  return kernels::vertical_scalar;
}

Image resize_width(const Image& source, std::uint32_t width, SimdLevel level) {
  const AxisWeights axis = lanczos3_weights(source.width(), width);
  Image target(width, source.height(), source.channels());
  // The pass holds bare pointers into source, axis and target, so all three must stay alive until
  // the kernel returns.
  const kernels::HorizontalPass pass{source.data(),  source.stride(), target.data(),       target.stride(),
                                     source.height(), width,          source.channels(),   axis.start.data(),
                                     axis.weights.data(), axis.taps};
  horizontal_kernel(level)(pass);
  return target;
}

Image resize_height(const Image& source, std::uint32_t height, SimdLevel level) {
  const AxisWeights axis = lanczos3_weights(source.height(), height);
  Image target(source.width(), height, source.channels());
  const kernels::VerticalPass pass{source.data(),      source.height(), target.data(),       height,
                                   source.stride(),    axis.start.data(), axis.weights.data(), axis.taps};
  vertical_kernel(level)(pass);
  return target;
}

// Rows `first` to `first + count` of resizing `source` to `height` rows (all of its columns).
Image resize_height_rows(const Image& source, std::uint32_t height, std::uint32_t first, std::uint32_t count,
                         SimdLevel level) {
  // The weights are computed for the full height, because the scale depends on it, and then
  // entered at `first`. With first = 200 and 8 taps, the pass starts at start[200] and weight
  // 1600, and its row 0 is row 200 of the whole result.
  const AxisWeights axis = lanczos3_weights(source.height(), height);
  Image target(source.width(), count, source.channels());
  const kernels::VerticalPass pass{source.data(),
                                   source.height(),
                                   target.data(),
                                   count,
                                   source.stride(),
                                   axis.start.data() + first,
                                   axis.weights.data() + std::size_t{first} * axis.taps,
                                   axis.taps};
  vertical_kernel(level)(pass);
  return target;
}

// Columns `first` to `first + count` of resizing `source` to `width` columns (all of its rows).
Image resize_width_columns(const Image& source, std::uint32_t width, std::uint32_t first, std::uint32_t count,
                           SimdLevel level) {
  // As with the rows, `width` is the full resized width and sets the scale, while `count` is the
  // number of columns actually produced.
  const AxisWeights axis = lanczos3_weights(source.width(), width);
  Image target(count, source.height(), source.channels());
  const kernels::HorizontalPass pass{source.data(),
                                     source.stride(),
                                     target.data(),
                                     target.stride(),
                                     source.height(),
                                     count,
                                     source.channels(),
                                     axis.start.data() + first,
                                     axis.weights.data() + std::size_t{first} * axis.taps,
                                     axis.taps};
  horizontal_kernel(level)(pass);
  return target;
}

Image copy_of(const Image& source) {
  Image copy(source.width(), source.height(), source.channels());
  std::copy_n(source.data(), source.size_bytes(), copy.data());
  return copy;
}

}  // namespace

SimdLevel best_simd_level() {
  // Probed on the first call and kept; initialisation of a local static is thread-safe. The
  // strongest level is tested first.
  static const SimdLevel level = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return SimdLevel::Avx2;
    if (__builtin_cpu_supports("sse4.1")) return SimdLevel::Sse41;
    return SimdLevel::Scalar;
  }();
  return level;
}

// Relies on SimdLevel being declared from weakest to strongest; a new level must keep that order.
bool simd_level_supported(SimdLevel level) { return static_cast<int>(level) <= static_cast<int>(best_simd_level()); }

const char* simd_level_name(SimdLevel level) {
  switch (level) {
    case SimdLevel::Avx2: return "avx2";
    case SimdLevel::Sse41: return "sse4.1";
    case SimdLevel::Scalar: break;
  }
  return "scalar";
}

namespace {

// `release` is called once the source is no longer read, so a caller that owns the source can
// free it before the second pass allocates its output.
template <class Release>
Image resample(const Image& source, std::uint32_t width, std::uint32_t height, SimdLevel level, Release release) {
  if (!simd_level_supported(level)) level = best_simd_level();
  // A size of 0 becomes 1 and an enlargement becomes the source's size, since lanczos3_weights
  // handles out <= in only. The source itself must be at least 1 x 1, or the clamp's bounds would
  // cross.
  width = std::clamp<std::uint32_t>(width, 1, source.width());
  height = std::clamp<std::uint32_t>(height, 1, source.height());
  // An unchanged axis needs no pass: its weights would be exactly one tap of 1.0.
  if (width == source.width() && height == source.height()) return copy_of(source);
  // A single pass reads the source until its end, so these two paths return without calling
  // `release`.
  if (height == source.height()) return resize_width(source, width, level);
  if (width == source.width()) return resize_height(source, height, level);
  // Rows first: the vertical pass is the cheaper one per pixel (whole rows at a time), and
  // running it first leaves the horizontal pass fewer rows.
  const Image short_image = resize_height(source, height, level);
  // From here `source` may be an empty image; what follows must use short_image only. For 4000 x
  // 3000 to 400 x 300, that is 4000 x 300, so the last pass handles 300 rows instead of 3000.
  release();
  return resize_width(short_image, width, level);
}

}  // namespace

Image resample_lanczos3(const Image& source, std::uint32_t width, std::uint32_t height, SimdLevel level) {
  return resample(source, width, height, level, [] {});
}

Image resample_lanczos3(Image&& source, std::uint32_t width, std::uint32_t height, SimdLevel level) {
  // The lambda empties the very object that `resample` sees through its const reference, which is
  // why the moment of the call matters. On the other paths the caller's image keeps its pixels.
  return resample(source, width, height, level, [&source] { source = Image(); });
}

Image resample_lanczos3_window(Image&& source, std::uint32_t width, std::uint32_t height, PixelWindow window,
                               SimdLevel level) {
  if (!simd_level_supported(level)) level = best_simd_level();
  width = std::clamp<std::uint32_t>(width, 1, source.width());
  height = std::clamp<std::uint32_t>(height, 1, source.height());
  // The origin is clamped before the size, so that width - window.x is at least 1 and the next
  // clamps have valid bounds. In a width of 400, x = 390 with a window width of 50 is cut to 10
  // columns.
  window.x = std::min(window.x, width - 1);
  window.y = std::min(window.y, height - 1);
  window.width = std::clamp<std::uint32_t>(window.width, 1, width - window.x);
  window.height = std::clamp<std::uint32_t>(window.height, 1, height - window.y);
  // A window covering everything takes the ordinary route, which skips the pass of an unchanged
  // axis.
  if (window.x == 0 && window.y == 0 && window.width == width && window.height == height) {
    return resample_lanczos3(std::move(source), width, height, level);
  }
  // The same passes in the same order as the whole resample (an unchanged axis has weights of
  // exactly one tap of 1.0), so the window holds the very same bytes.
  Image rows = resize_height_rows(source, height, window.y, window.height, level);
  // The column pass reads only `rows`, so the source is freed before the next target is allocated.
  source = Image();
  return resize_width_columns(rows, width, window.x, window.width, level);
}

}  // namespace albora::intake

// Encoding one print spread as a 4:4:4 JPEG: a 12 × 8 inch spread at 300 DPI is
// 7200 × 2400 pixels. The picture is smooth gradients with fine noise, closer to a photo's
// cost than a flat fill.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "output/print_jpeg.hpp"

namespace {

std::vector<std::uint8_t> photo_like(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
  std::uint32_t seed = 12345;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = static_cast<int>(seed >> 28) - 8;
      std::uint8_t* p = &out[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>((x * 255 / w + noise) & 0xff);
      p[1] = static_cast<std::uint8_t>((y * 255 / h + noise) & 0xff);
      p[2] = static_cast<std::uint8_t>(((x + y) * 128 / (w + h) + 64 + noise) & 0xff);
      p[3] = 255;
    }
  }
  return out;
}

void BM_PrintJpegSpread(benchmark::State& state) {
  const std::uint32_t w = 7200, h = 2400;
  const auto pixels = photo_like(w, h);
  const int quality = static_cast<int>(state.range(0));
  std::size_t size = 0;
  for (auto _ : state) {
    auto jpeg = albora::encode_print_jpeg(pixels.data(), w, h, quality, 300);
    size = jpeg.size();
    benchmark::DoNotOptimize(jpeg.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_PrintJpegSpread)->Arg(100)->Arg(95)->Arg(92)->Unit(benchmark::kMillisecond);

}  // namespace

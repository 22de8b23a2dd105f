// Preparing one 24-megapixel original for a print export: decoded (scaled while decoding where
// the long side allows), reduced to the long side its frame needs, upright, and encoded as the
// quality-100 JPEG the web view draws. Long sides: 3600 (a photo in a quarter of a 12 × 8 spread
// at 300 DPI, which needs the whole original), 2400 and 1200 (smaller frames, 1/2 and 1/4
// scale decodes).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "intake/encoders/image_encoder.hpp"
#include "intake/export_rendition.hpp"

namespace {

using albora::intake::Image;

// Smooth gradients under fine noise, encoded at quality 90: a camera photo's weight per pixel.
const std::vector<std::uint8_t>& original() {
  static const std::vector<std::uint8_t> file = [] {
    const std::uint32_t w = 6000, h = 4000;
    Image image(w, h, 3);
    std::uint32_t seed = 777;
    for (std::uint32_t y = 0; y < h; ++y) {
      std::uint8_t* row = image.row(y);
      for (std::uint32_t x = 0; x < w; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int noise = static_cast<int>(seed >> 27) - 16;
        row[3 * x] = static_cast<std::uint8_t>((x * 255 / w + noise) & 0xff);
        row[3 * x + 1] = static_cast<std::uint8_t>((y * 255 / h + noise) & 0xff);
        row[3 * x + 2] = static_cast<std::uint8_t>(((x + y) * 128 / (w + h) + 64 + noise) & 0xff);
      }
    }
    std::vector<std::uint8_t> out;
    albora::intake::encode_jpeg(image, 90, out);
    return out;
  }();
  return file;
}

void BM_ExportRendition24MP(benchmark::State& state) {
  const auto& source = original();
  const auto long_side = static_cast<std::uint32_t>(state.range(0));
  std::size_t size = 0;
  for (auto _ : state) {
    auto file = albora::intake::export_rendition(source, long_side);
    if (!file.ok()) state.SkipWithError(file.error().c_str());
    else size = file.value().size();
  }
  state.counters["source_bytes"] = static_cast<double>(source.size());
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ExportRendition24MP)->Arg(3600)->Arg(2400)->Arg(1200)->Unit(benchmark::kMillisecond);

}  // namespace

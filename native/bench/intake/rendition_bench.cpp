// Benchmarks of the rendition engine that need no photo set: warm-cache requests through
// renditions_for_path, cold builds of a generated camera-sized JPEG, and the resampler on
// each vector unit. Run: albora_intake_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "intake/encoders/image_encoder.hpp"
#include "intake/cache/rendition_cache.hpp"
#include "intake/resample/resample.hpp"

namespace {

using namespace albora::intake;

// A smooth, photo-like test image (gradients plus a little noise), so JPEG sizes are realistic.
Image photo_like(std::uint32_t width, std::uint32_t height) {
  Image image(width, height, 3);
  // The fixed seed yields the same noise on every run, so the encoded JPEG stays comparable
  // between runs.
  std::mt19937 rng(7);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = image.row(y);
    for (std::uint32_t x = 0; x < width; ++x) {
      const int noise = static_cast<int>(rng() % 16);
      // The mask lets bright values wrap: at x = 5999 of 6000 the gradient is 254, and noise of 15
      // makes 269, stored as 13. The blue sum peaks at 126 + 15 and never wraps.
      row[x * 3 + 0] = static_cast<std::uint8_t>((x * 255 / width + noise) & 0xFF);
      row[x * 3 + 1] = static_cast<std::uint8_t>((y * 255 / height + noise) & 0xFF);
      row[x * 3 + 2] = static_cast<std::uint8_t>(((x + y) * 127 / (width + height) + noise) & 0xFF);
    }
  }
  return image;
}

// Owns a temporary directory holding one generated 6000 × 4000 JPEG and, beneath it, the rendition
// cache, so removing the root clears both.
class Workspace {
 public:
  Workspace() {
    std::string pattern = (std::filesystem::temp_directory_path() / "albora-bench-XXXXXX").string();
    // mkdtemp overwrites the X's in place, which is why the pattern is a mutable string and is
    // copied to root_ only afterwards.
    if (!::mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
    photo_ = root_ + "/photo.jpg";
    std::vector<std::uint8_t> jpeg;
    encode_jpeg(photo_like(6000, 4000), 90, jpeg);
    std::FILE* file = std::fopen(photo_.c_str(), "wb");
    std::fwrite(jpeg.data(), 1, jpeg.size(), file);
    std::fclose(file);
  }
  ~Workspace() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::string& photo() const { return photo_; }
  std::string cache() const { return root_ + "/cache"; }

 private:
  std::string root_, photo_;
};

Workspace& workspace() {
  // Built on first use, so a run filtered to the resampler never encodes the photo. Initialisation
  // of a local static is thread-safe, which the two-thread benchmark relies on.
  static Workspace w;
  return w;
}

void BM_WarmCacheRequest(benchmark::State& state) {
  const auto display_max = static_cast<std::uint32_t>(state.range(0));
  Workspace& w = workspace();
  // This untimed request fills the cache before the loop. If it fails, the skip keeps the loop
  // from running, so value() below is not reached on that error.
  if (!renditions_for_path(w.photo(), 400, display_max, w.cache()).ok()) state.SkipWithError("build failed");
  std::size_t bytes = 0;
  for (auto _ : state) {
    Result<Bundle> bundle = renditions_for_path(w.photo(), 400, display_max, w.cache());
    bytes += bundle.value().size();
    benchmark::DoNotOptimize(bundle);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WarmCacheRequest)->ArgName("displayMax")->Arg(0)->Arg(1400)->UseRealTime();
// Both threads ask for the same photo and sizes from one cache directory.
BENCHMARK(BM_WarmCacheRequest)->ArgName("displayMax")->Arg(1400)->Threads(2)->UseRealTime();

void BM_BuildFromBytes(benchmark::State& state) {
  const auto display_max = static_cast<std::uint32_t>(state.range(0));
  // Read once outside the loop, so the timing covers the build from memory without file access.
  auto source = read_whole_file(workspace().photo());
  for (auto _ : state) {
    Result<Bundle> bundle = build_rendition_bundle(source.value(), 400, display_max);
    if (!bundle.ok()) state.SkipWithError(bundle.error().c_str());
    benchmark::DoNotOptimize(bundle);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildFromBytes)->ArgName("displayMax")->Arg(0)->Arg(1400)->Unit(benchmark::kMillisecond);

// Resampling as the engine does it: a scaled decode to its display or thumbnail size.
void BM_Resample(benchmark::State& state) {
  const auto level = static_cast<SimdLevel>(state.range(0));
  // Must come before any resampling, since the level is passed on to resample_lanczos3 explicitly.
  if (!simd_level_supported(level)) {
    state.SkipWithError("not supported by this processor");
    return;
  }
  const auto in_w = static_cast<std::uint32_t>(state.range(1)), out_w = static_cast<std::uint32_t>(state.range(2));
  const int channels = static_cast<int>(state.range(3));
  // Keeps a 3:2 shape with integer division: 1400 wide gives 933 high, 400 gives 266.
  const std::uint32_t in_h = in_w * 2 / 3, out_h = out_w * 2 / 3;
  Image source(in_w, in_h, channels);
  std::mt19937 rng(1);
  for (std::size_t i = 0; i < source.size_bytes(); ++i) source.data()[i] = static_cast<std::uint8_t>(rng());
  for (auto _ : state) benchmark::DoNotOptimize(resample_lanczos3(source, out_w, out_h, level));
  state.SetLabel(simd_level_name(level));
  state.SetItemsProcessed(state.iterations());
  // Throughput counts source bytes, not output: 1500 × 1000 × 3 is 4,500,000 per iteration.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size_bytes()));
}
// The three products give 3 + 6 + 3 = 12 runs; only the 750 to 400 case also runs with four
// channels.
BENCHMARK(BM_Resample)
    ->ArgNames({"simd", "in", "out", "channels"})
    ->ArgsProduct({{0, 1, 2}, {1500}, {1400}, {3}})
    ->ArgsProduct({{0, 1, 2}, {750}, {400}, {3, 4}})
    ->ArgsProduct({{0, 1, 2}, {6000}, {400}, {3}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Fixed-point Lanczos-3 weights for one axis. Integer weights make every kernel (scalar,
// SSE4.1, AVX2) compute exactly the same sums in whatever order it adds them.
#pragma once

#include <cstdint>
#include <vector>

namespace albora::intake {

// Weights are in units of 2^-14; each output's weights sum to exactly 2^14.
constexpr int kWeightBits = 14;

struct AxisWeights {
  std::uint32_t taps = 0;            // weights per output, a multiple of 4 (zero-padded)
  std::vector<std::uint32_t> start;  // first input index of each output's window
  std::vector<std::int16_t> weights; // out_size * taps
};

// The classic separable formulation: the kernel is widened by the reduction factor, windows
// are clipped at the edges and renormalised. Downscaling and identity only (out <= in).
AxisWeights lanczos3_weights(std::uint32_t in_size, std::uint32_t out_size);

}  // namespace albora::intake

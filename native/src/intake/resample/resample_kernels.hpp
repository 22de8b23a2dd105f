// The passes each vector unit implements. Kept free of inline code shared with other
// translation units, so nothing compiled for AVX2 can leak into code that runs without it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace albora::intake::kernels {

// Each output pixel of a row: the weighted sum of `taps` consecutive source pixels.
struct HorizontalPass {
  const std::uint8_t* source;
  std::size_t source_stride;
  std::uint8_t* target;
  std::size_t target_stride;
  std::uint32_t rows;
  std::uint32_t target_width;
  int channels;  // 3 or 4
  const std::uint32_t* start;
  const std::int16_t* weights;
  std::uint32_t taps;  // a multiple of 4
};

// Each output row: the weighted sum of `taps` source rows, byte by byte.
struct VerticalPass {
  const std::uint8_t* source;
  std::uint32_t source_rows;
  std::uint8_t* target;
  std::uint32_t target_rows;
  std::size_t row_bytes;  // same for source and target
  const std::uint32_t* start;
  const std::int16_t* weights;
  std::uint32_t taps;  // a multiple of 4
};

void horizontal_scalar(const HorizontalPass& pass);
void horizontal_sse41(const HorizontalPass& pass);
void horizontal_avx2(const HorizontalPass& pass);

void vertical_scalar(const VerticalPass& pass);
void vertical_sse41(const VerticalPass& pass);
void vertical_avx2(const VerticalPass& pass);

}  // namespace albora::intake::kernels

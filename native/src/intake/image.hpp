// An 8-bit RGB or RGBA raster, the one pixel form the resampler, orientation and encoders use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace albora::intake {

// Thrown inside the engine for a malformed or unsupported photo; the bundle builder turns it
// into the request's error text.
struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Image {
 public:
  // The vector kernels read a few bytes past the last pixel (always with a zero weight), so
  // every raster carries this much zeroed slack after its pixels.
  static constexpr std::size_t kTailSlack = 64;

  Image() = default;
  Image(std::uint32_t width, std::uint32_t height, int channels)
      : width_(width), height_(height), channels_(channels) {
    const std::size_t n = size_bytes();
    data_.reset(new std::uint8_t[n + kTailSlack]);
    std::memset(data_.get() + n, 0, kTailSlack);
  }

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  int channels() const { return channels_; }
  bool has_alpha() const { return channels_ == 4; }
  bool empty() const { return data_ == nullptr; }
  std::size_t stride() const { return static_cast<std::size_t>(width_) * channels_; }
  std::size_t size_bytes() const { return stride() * height_; }

  std::uint8_t* data() { return data_.get(); }
  const std::uint8_t* data() const { return data_.get(); }
  std::uint8_t* row(std::uint32_t y) { return data_.get() + y * stride(); }
  const std::uint8_t* row(std::uint32_t y) const { return data_.get() + y * stride(); }

 private:
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  int channels_ = 0;
  std::unique_ptr<std::uint8_t[]> data_;
};

}  // namespace albora::intake

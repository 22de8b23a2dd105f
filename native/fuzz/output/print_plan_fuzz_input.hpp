// One fuzz input for print plans: any bytes read as a plan's JSON, checked, and when the plan
// is accepted and small enough to draw quickly, composed and encoded. Photos: a path starting
// "/ok" reads as a small photo, "/bad" as bytes that are no photo, anything else cannot be
// read; every photo has a stand-in that is a small photo. Shared by the fuzzer and the replay
// of its findings in the ordinary tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "intake/encoders/image_encoder.hpp"
#include "output/compositor/compose_spread.hpp"
#include "output/compositor/spread_encoding.hpp"

namespace albora::output::fuzz {

// Plans above this many pixels are only checked, not drawn: the fuzzer looks for faults, not
// for the time a print-size spread takes.
inline constexpr std::uint64_t kDrawnPixelLimit = 1 << 20;

inline PhotoBytes small_photo() {
  static const PhotoBytes bytes = [] {
    intake::Image image(7, 5, 3);
    for (std::size_t i = 0; i < image.size_bytes(); ++i) image.data()[i] = static_cast<std::uint8_t>(i * 37);
    std::vector<std::uint8_t> png;
    intake::encode_png(intake::rows_of(image), intake::PngOptions{}, png);
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(png));
  }();
  return bytes;
}

inline void print_plan_input(const std::uint8_t* data, std::size_t size) {
  const nlohmann::json json = nlohmann::json::parse(data, data + size, nullptr, false);
  if (json.is_discarded()) return;
  try {
    const PrintPlan plan = parse_print_plan(json);
    if (static_cast<std::uint64_t>(plan.width) * plan.height > kDrawnPixelLimit) return;
    PhotoReader reader;
    reader.original = [](const std::string& path, std::string& why) -> PhotoBytes {
      if (path.rfind("/ok", 0) == 0) return small_photo();
      if (path.rfind("/bad", 0) == 0) return std::make_shared<const std::vector<std::uint8_t>>(4, 0xff);
      why = "No such file or directory";
      return nullptr;
    };
    reader.stand_in = [](const std::string&) { return small_photo(); };
    SpreadCanvas canvas(plan.width, plan.height);
    compose_spread(plan, canvas, reader, nullptr);
    encode_spread(canvas, SpreadEncoding{});
  } catch (const PlanError&) {
  } catch (const intake::DecodeError&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace albora::output::fuzz

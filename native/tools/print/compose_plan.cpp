// albora-compose-plan PLAN.json OUT.(png|jpg) [--quality N] [--dpi N] [--times]
// Composes the plan (the JSON the page sends to compose_spread) with the print compositor,
// photos read from the plan's paths, and writes the spread. --times prints the stage times
// (milliseconds) as one JSON line. No title painter: a cover's title block is not drawn.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "intake/decoders/decode_memory_budget.hpp"
#include "output/compositor/compose_spread.hpp"
#include "output/compositor/spread_encoding.hpp"

namespace {

// Returns the exit status for bad arguments, so that main can return the call directly.
int usage() {
  std::fprintf(stderr, "usage: albora-compose-plan PLAN.json OUT.(png|jpg) [--quality N] [--dpi N] [--times]\n");
  return 2;
}

// The size test comes first because the subtraction would wrap for a string shorter than the tail.
// Case matters.
bool ends_with(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

}  // namespace

// Exit status: 0 for a complete spread, 1 for an exception, 2 for bad arguments, 3 for a spread
// written with photos missing.
int main(int argc, char** argv) {
  using namespace albora::output;
  if (argc < 3) return usage();
  const std::string plan_path = argv[1];
  const std::string out_path = argv[2];
  SpreadEncoding encoding;
  // Anything but a lower-case .png ending means JPEG, so OUT.PNG is written as JPEG too.
  encoding.format = ends_with(out_path, ".png") ? SpreadFormat::Png : SpreadFormat::Jpeg;
  bool times = false;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option without its value fails the bounds test and falls through to usage; ++i steps over
    // a value that was taken.
    if (arg == "--quality" && i + 1 < argc) {
      encoding.quality = std::atoi(argv[++i]);
    } else if (arg == "--dpi" && i + 1 < argc) {
      encoding.dpi = static_cast<std::uint16_t>(std::atoi(argv[++i]));
    } else if (arg == "--times") {
      times = true;
    } else {
      return usage();
    }
  }
  try {
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(plan_path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + plan_path);
    // Malformed JSON throws here and ends in the catch below, before an output file is opened.
    const PrintPlan plan = parse_print_plan(nlohmann::json::parse(in));
    albora::intake::DecodeMemoryScope memory;
    SpreadCanvas canvas(plan.canvas_width(), plan.canvas_height());
    ComposeOutcome outcome = compose_spread(plan, canvas, disk_photo_reader(), nullptr);
    auto stage = std::chrono::steady_clock::now();
    const auto bytes = encode_spread(canvas, encoding);
    // Encoding and writing happen after compose_spread has returned, so their times are filled in
    // here.
    outcome.times.encode = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stage).count();
    stage = std::chrono::steady_clock::now();
    std::ofstream out(out_path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below sees late write errors and the write time
    // includes the flush.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + out_path);
    outcome.times.write = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stage).count();
    // Counted from before the plan was read, so it also covers parsing and canvas setup, which
    // have no stage of their own.
    const double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (const auto& id : outcome.missing) std::fprintf(stderr, "missing photo %s\n", id.c_str());
    if (times) {
      const StageTimes& t = outcome.times;
      std::printf("{\"read\":%.1f,\"decode\":%.1f,\"resample\":%.1f,\"draw\":%.1f,\"encode\":%.1f,\"write\":%.1f,\"total\":%.1f}\n",
                  t.read, t.decode, t.resample, t.draw, t.encode, t.write, total);
    }
    // Missing photos do not stop the run: by now the spread is on disk, and 3 tells the caller it
    // is incomplete.
    return outcome.missing.empty() ? 0 : 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "albora-compose-plan: %s\n", e.what());
    return 1;
  }
}

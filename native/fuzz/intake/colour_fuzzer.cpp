// libFuzzer entry for colour_input (fuzz_inputs.hpp).
#include <cstddef>
#include <cstdint>

#include "fuzz_inputs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  albora::intake::fuzz::colour_input(data, size);
  return 0;
}

// libFuzzer entry for raw_input (fuzz_inputs.hpp).
#include <cstddef>
#include <cstdint>

#include "fuzz_inputs.hpp"

// libFuzzer calls this once before the first input, so the size limit already holds for every
// raw_input run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  albora::intake::fuzz::limit_image_size();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  albora::intake::fuzz::raw_input(data, size);
  return 0;
}

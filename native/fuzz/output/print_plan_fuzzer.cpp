// libFuzzer entry for print plans (print_plan_fuzz_input.hpp).
#include "print_plan_fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  albora::output::fuzz::print_plan_input(data, size);
  return 0;
}

/*
 * Checks the choice between accelerated and software compositing against a described machine, so
 * the outcome does not depend on the device nodes or environment variables of the host.
 */
#include <gtest/gtest.h>

#include "shell/rendering_mode.hpp"

namespace albora {
namespace {

RenderingEnvironment environment(std::vector<std::string> dri, std::optional<std::string> software) {
  // Both lambdas hold their own copies, so the returned environment outlives the arguments. Any
  // variable other than LIBGL_ALWAYS_SOFTWARE reads as unset.
  return {[dri] { return dri; },
          [software](std::string_view name) { return name == "LIBGL_ALWAYS_SOFTWARE" ? software : std::nullopt; }};
}

TEST(RenderingModeTest, AcceleratesOnlyWithARenderNodeAndNoForcedSoftwareGl) {
  struct Case {
    std::vector<std::string> dri;
    std::optional<std::string> software;
    bool accelerated;
  };
  const std::vector<Case> cases = {
      {{"card0", "renderD128", "by-path"}, std::nullopt, true},
      {{"renderD129"}, std::string("0"), true},
      {{"renderD128"}, std::string(""), true},
      {{}, std::nullopt, false},                    // no /dev/dri: a virtual machine or Xvfb
      {{"card0"}, std::nullopt, false},             // display only, no render node
      {{"renderD128"}, std::string("1"), false},    // software GL forced
      {{"renderD128"}, std::string("true"), false},
  };
  for (const Case& c : cases) {
    // front() needs a non-empty list, hence the "(none)" label for the case without nodes.
    EXPECT_EQ(prefer_accelerated_compositing(environment(c.dri, c.software)), c.accelerated)
        << (c.dri.empty() ? "(none)" : c.dri.front()) << " / " << c.software.value_or("unset");
  }
}

}  // namespace
}  // namespace albora

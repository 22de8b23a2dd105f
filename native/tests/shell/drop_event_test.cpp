#include <gtest/gtest.h>

#include "shell/command.hpp"
#include "shell/drop_event.hpp"

namespace albora {
namespace {

// The JSON between "detail: " and the closing "}));".
Json detail_of(const std::string& script) {
  const std::string prefix = "window.dispatchEvent(new CustomEvent('albora:drag-drop', {detail: ";
  EXPECT_EQ(script.rfind(prefix, 0), 0u);
  EXPECT_TRUE(script.ends_with("}));"));
  return Json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 4));
}

TEST(DropEvent, CarriesPathsAsDataAndPositionInPhysicalPixels) {
  const std::vector<std::string> paths = {"/home/ana/Été/a.jpg", "/tmp/quote'\");alert(1);//.png", "/tmp/\xE9.jpg"};
  const Json detail = detail_of(drop_event_script(paths, 300, 150.5));
  EXPECT_EQ(detail["type"], "drop");
  // the name that is not UTF-8 is left out; the others arrive exactly
  EXPECT_EQ(detail["paths"], Json::array({paths[0], paths[1]}));
  EXPECT_EQ(detail["position"], Json({{"x", 300.0}, {"y", 150.5}}));
}

}  // namespace
}  // namespace albora

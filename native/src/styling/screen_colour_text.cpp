#include "styling/screen_colour_text.hpp"

#include <cmath>
#include <cstdio>

namespace albora {
namespace {

long level(double component) {
  // Written so that NaN, which compares false both ways, lands on 0.
  const double limited = component > 1 ? 1 : (component > 0 ? component : 0);
  return std::lround(limited * 255);
}

}  // namespace

std::string screen_colour_text(const ScreenColour& colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02lx%02lx%02lx", level(colour.red), level(colour.green), level(colour.blue));
  return text;
}

}  // namespace albora

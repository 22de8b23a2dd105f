/*
 * Reads the one root-window pixel under the pointer through a connection opened for this call; the
 * unique_ptr closes it on each return. The pointer query comes first because its coordinates place
 * the 1×1 image, and the default visual's masks then split the pixel into channels.
 */
#include "platform/x11_pointer_colour.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace albora {
namespace {

// One colour channel of a pixel, scaled to 0 … 1 whatever the visual's depth per channel.
double channel(unsigned long pixel, unsigned long mask) {
  // A zero mask has no set bit for the loop below to stop at.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1UL) == 0) ++shift;
  // The shifted mask is the channel's largest value: 0xF800 shifts by 11 to 31, so a field of 31
  // gives 1.0.
  const unsigned long max = mask >> shift;
  return static_cast<double>((pixel & mask) >> shift) / static_cast<double>(max);
}

}  // namespace

ColourSample x11_pointer_colour(const std::string& display_name) {
  std::unique_ptr<Display, decltype(&XCloseDisplay)> display(
      XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str()), XCloseDisplay);
  if (!display) return {std::nullopt, kColourSamplerUnavailableText};
  const Window root = DefaultRootWindow(display.get());
  Window root_back = 0, child = 0;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned int buttons = 0;
  if (!XQueryPointer(display.get(), root, &root_back, &child, &x, &y, &wx, &wy, &buttons))
    return {std::nullopt, std::string(kColourSamplerStoppedText) + "the pointer is on another screen"};
  XImage* image = XGetImage(display.get(), root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return {std::nullopt, std::string(kColourSamplerStoppedText) + "the screen could not be read"};
  const unsigned long pixel = XGetPixel(image, 0, 0);
  const Visual* visual = DefaultVisual(display.get(), DefaultScreen(display.get()));
  ScreenColour colour{channel(pixel, visual->red_mask), channel(pixel, visual->green_mask),
                      channel(pixel, visual->blue_mask)};
  XDestroyImage(image);
  return {colour, {}};
}

}  // namespace albora

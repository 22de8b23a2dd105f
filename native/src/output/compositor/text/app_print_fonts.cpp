/*
 * Builds the process's one set of print fonts on the first call. It is kept only once its faces
 * are added, so a throw leaves the next call to try again.
 */
#include "output/compositor/text/app_print_fonts.hpp"

#include <mutex>

#include "output/compositor/text/embedded_faces.hpp"

namespace albora::output {
std::shared_ptr<PrintFonts> app_print_fonts() {
  static std::mutex mutex;
  static std::shared_ptr<PrintFonts> fonts;
  std::lock_guard lock(mutex);
  if (!fonts) {
    auto made = std::make_shared<PrintFonts>(true);
    add_embedded_faces(*made, embedded_interface_files());
    fonts = std::move(made);
  }
  return fonts;
}

}  // namespace albora::output

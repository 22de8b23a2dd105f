#include "intake/colour/lcms_handles.hpp"

#include <mutex>
#include <vector>

#include "intake/colour/embedded_profile.hpp"
#include "intake/image.hpp"

namespace albora::intake::lcms {

namespace {

void quiet(cmsContext, cmsUInt32Number, const char*) {}

void silence_once() {
  static std::once_flag once;
  std::call_once(once, [] { cmsSetLogErrorHandler(quiet); });
}

}  // namespace

Profile open_profile(std::span<const std::uint8_t> bytes) {
  silence_once();
  // 128 bytes of header and a tag count at the least.
  if (bytes.size() < 132 || bytes.size() > kMaxProfileBytes) return nullptr;
  return Profile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

Profile srgb() {
  silence_once();
  return Profile(cmsCreate_sRGBProfile());
}

std::vector<std::uint8_t> save(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  if (!cmsSaveProfileToMem(profile, nullptr, &size) || size == 0) return {};
  std::vector<std::uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) return {};
  bytes.resize(size);
  return bytes;
}

cmsUInt32Number rgb_format(int channels) { return channels == 4 ? TYPE_RGBA_8 : TYPE_RGB_8; }

void transform_in_place(cmsHTRANSFORM transform, Image& image) {
  // Input and output share one layout, which lcms2 allows to be the same buffer.
  for (std::uint32_t y = 0; y < image.height(); ++y) {
    cmsDoTransform(transform, image.row(y), image.row(y), image.width());
  }
}

}  // namespace albora::intake::lcms

/*
 * Checks a chosen output profile and converts sRGB pixels into its space. read_lab_profile_file
 * leads into read_lab_profile, which yields the bytes and a description; LabTransform::create then
 * reopens those bytes and builds one transform per pixel layout. The apply methods only read these
 * transforms, and copies of a LabTransform share them.
 */
#include "intake/colour/lab_profile.hpp"

#include <filesystem>
#include <system_error>

#include "intake/cache/rendition_cache.hpp"
#include "intake/colour/embedded_profile.hpp"
#include "intake/colour/lcms_handles.hpp"

namespace albora::intake {

namespace {

// Without the cache, lcms2 keeps no last-pixel state in the transform, which lets several threads
// use one at once.
constexpr cmsUInt32Number kLabFlags = cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE;

Failure refused(std::string_view text) { return Failure{std::string(text)}; }

std::string description_of(cmsHPROFILE profile) {
  // Zero-filled, so the result is an empty string when lcms2 writes nothing.
  char text[256] = {};
  cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
  return text;
}

std::shared_ptr<void> build(cmsHPROFILE lab, cmsUInt32Number format) {
  const lcms::Profile srgb = lcms::srgb();
  // Input and output use the same format, which is what allows conversion in place. The transform
  // does not need the profiles once it is created, so srgb may be closed on return.
  cmsHTRANSFORM transform =
      cmsCreateTransform(srgb.get(), format, lab, format, INTENT_RELATIVE_COLORIMETRIC, kLabFlags);
  if (transform == nullptr) return nullptr;
  return std::shared_ptr<void>(transform, lcms::TransformDeleter{});
}

}  // namespace

Result<LabProfile> read_lab_profile(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxProfileBytes) return refused(kLabProfileTooLarge);
  const lcms::Profile profile = lcms::open_profile(bytes);
  if (!profile) return refused(kLabProfileUnreadable);
  const cmsColorSpaceSignature space = cmsGetColorSpace(profile.get());
  // Tested ahead of the general RGB check so that CMYK gets its own, more helpful text.
  if (space == cmsSigCmykData) return refused(kLabProfileCmyk);
  const cmsProfileClassSignature device_class = cmsGetDeviceClass(profile.get());
  const bool output_class = device_class == cmsSigOutputClass || device_class == cmsSigDisplayClass ||
                            device_class == cmsSigColorSpaceClass;
  if (space != cmsSigRgbData || !output_class) return refused(kLabProfileNotRgbOutput);
  // The profile must really work as a destination, not merely parse.
  if (!build(profile.get(), lcms::rgb_format(3))) return refused(kLabProfileUnreadable);
  return LabProfile{{bytes.begin(), bytes.end()}, description_of(profile.get())};
}

Result<LabProfile> read_lab_profile_file(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return Failure{error.message()};
  // Keeps a huge file from being loaded; read_lab_profile checks the bytes actually read again.
  if (size > kMaxProfileBytes) return refused(kLabProfileTooLarge);
  const Result<std::vector<std::uint8_t>> bytes = read_whole_file(path);
  if (!bytes.ok()) return Failure{bytes.error()};
  return read_lab_profile(bytes.value());
}

Result<LabTransform> LabTransform::create(const LabProfile& profile) {
  const lcms::Profile lab = lcms::open_profile(profile.bytes);
  if (!lab) return refused(kLabProfileUnreadable);
  LabTransform made;
  made.rgb_ = build(lab.get(), lcms::rgb_format(3));
  made.rgba_ = build(lab.get(), lcms::rgb_format(4));
  made.bgrx_ = build(lab.get(), TYPE_BGRA_8);
  if (!made.rgb_ || !made.rgba_ || !made.bgrx_) return refused(kLabProfileUnreadable);
  return made;
}

void LabTransform::apply(Image& image) const {
  if (image.empty()) return;
  // Images with neither 3 nor 4 channels are left unchanged.
  if (image.channels() == 3) lcms::transform_in_place(rgb_.get(), image);
  if (image.channels() == 4) lcms::transform_in_place(rgba_.get(), image);
}

void LabTransform::apply_bgrx(std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                              std::size_t stride) const {
  // In place: without cmsFLAGS_COPY_ALPHA lcms2 leaves the fourth byte alone.
  for (std::uint32_t y = 0; y < height; ++y) {
    // stride is in bytes and may exceed width * 4; padding at the end of a row is not touched.
    std::uint8_t* row = pixels + y * stride;
    cmsDoTransform(bgrx_.get(), row, row, width);
  }
}

}  // namespace albora::intake

#include "intake/colour/srgb_conversion.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "intake/cache/siphash.hpp"
#include "intake/colour/lcms_handles.hpp"
#include "intake/colour/standard_profiles.hpp"

namespace albora::intake {

namespace {

std::atomic<std::uint64_t> transforms_built{0};

bool near(const cmsCIEXYZ& a, const cmsCIEXYZ& b) {
  constexpr double kTolerance = 0.002;
  return std::abs(a.X - b.X) <= kTolerance && std::abs(a.Y - b.Y) <= kTolerance && std::abs(a.Z - b.Z) <= kTolerance;
}

bool same_curve(const cmsToneCurve* a, const cmsToneCurve* b) {
  // A third of an 8-bit level anywhere along the curve.
  for (int i = 0; i <= 32; ++i) {
    const float x = static_cast<float>(i) / 32.0f;
    if (std::abs(cmsEvalToneCurveFloat(a, x) - cmsEvalToneCurveFloat(b, x)) > 0.0013f) return false;
  }
  return true;
}

bool equals_srgb(cmsHPROFILE profile) {
  if (cmsGetColorSpace(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile)) return false;
  static const lcms::Profile reference = lcms::srgb();
  constexpr cmsTagSignature kColorants[] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
  constexpr cmsTagSignature kCurves[] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
  for (int i = 0; i < 3; ++i) {
    const auto* mine = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, kColorants[i]));
    const auto* theirs = static_cast<const cmsCIEXYZ*>(cmsReadTag(reference.get(), kColorants[i]));
    if (mine == nullptr || theirs == nullptr || !near(*mine, *theirs)) return false;
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, kCurves[i]));
    const auto* srgb_curve = static_cast<const cmsToneCurve*>(cmsReadTag(reference.get(), kCurves[i]));
    if (curve == nullptr || srgb_curve == nullptr || !same_curve(curve, srgb_curve)) return false;
  }
  return true;
}

// What one profile means for images of one channel count.
struct Plan {
  ColourOutcome outcome = ColourOutcome::FellBackToSrgb;
  std::shared_ptr<void> transform;  // set when outcome is Converted
  bool grey_input = false;          // the transform reads one grey value a pixel
};

// Every pixel has equal red, green and blue: a greyscale photo the decoder expanded.
bool neutral(const Image& image) {
  const int channels = image.channels();
  for (std::uint32_t y = 0; y < image.height(); ++y) {
    const std::uint8_t* p = image.row(y);
    for (std::uint32_t x = 0; x < image.width(); ++x, p += channels) {
      if (p[0] != p[1] || p[1] != p[2]) return false;
    }
  }
  return true;
}

Plan make_plan(std::span<const std::uint8_t> bytes, int channels) {
  const lcms::Profile source = lcms::open_profile(bytes);
  if (!source) return {};
  const cmsProfileClassSignature device_class = cmsGetDeviceClass(source.get());
  if (device_class == cmsSigLinkClass || device_class == cmsSigAbstractClass || device_class == cmsSigNamedColorClass) {
    return {};
  }
  cmsUInt32Number input_format = 0;
  switch (cmsGetColorSpace(source.get())) {
    case cmsSigRgbData:
      if (equals_srgb(source.get())) return {ColourOutcome::AlreadySrgb, nullptr};
      input_format = lcms::rgb_format(channels);
      break;
    case cmsSigGrayData:
      // Greyscale photos reach us expanded to RGB: the grey value is read from the red byte.
      input_format = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(channels - 1);
      break;
    default:
      return {};  // the decoders gave RGB pixels; a CMYK or Lab profile cannot describe them
  }
  const lcms::Profile srgb = lcms::srgb();
  // No per-transform cache: one transform serves every rendition thread at once.
  cmsHTRANSFORM transform = cmsCreateTransform(source.get(), input_format, srgb.get(), lcms::rgb_format(channels),
                                               INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE);
  if (transform == nullptr) return {};
  transforms_built.fetch_add(1, std::memory_order_relaxed);
  return {ColourOutcome::Converted, std::shared_ptr<void>(transform, lcms::TransformDeleter{}),
          cmsGetColorSpace(source.get()) == cmsSigGrayData};
}

// Photos of one shoot share a profile: the plan for each of the last few profiles is kept.
// Large profiles are planned afresh each time rather than held.
class PlanCache {
 public:
  Plan plan_for(std::span<const std::uint8_t> bytes, int channels) {
    if (bytes.size() > kMaxCachedProfile) return make_plan(bytes, channels);
    SipHasher13 hasher;
    hasher.write(bytes);
    const std::uint64_t key = hasher.finish();
    {
      std::lock_guard lock(mutex_);
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == key && it->channels == channels && std::ranges::equal(it->bytes, bytes)) {
          Plan found = it->plan;
          std::rotate(entries_.begin(), it, it + 1);  // most recent first
          return found;
        }
      }
    }
    // Built outside the lock: two threads may both build one, which is harmless.
    Plan plan = make_plan(bytes, channels);
    std::lock_guard lock(mutex_);
    entries_.insert(entries_.begin(), Entry{key, channels, {bytes.begin(), bytes.end()}, plan});
    if (entries_.size() > kEntries) entries_.pop_back();
    return plan;
  }

 private:
  static constexpr std::size_t kEntries = 16;
  static constexpr std::size_t kMaxCachedProfile = 256 * 1024;
  struct Entry {
    std::uint64_t key;
    int channels;
    std::vector<std::uint8_t> bytes;
    Plan plan;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

PlanCache& plans() {
  static PlanCache cache;
  return cache;
}

}  // namespace

std::string_view colour_outcome_name(ColourOutcome outcome) {
  switch (outcome) {
    case ColourOutcome::AlreadySrgb: return "srgb";
    case ColourOutcome::Converted: return "converted";
    case ColourOutcome::FellBackToSrgb: return "fallback";
  }
  return "srgb";
}

ColourOutcome convert_to_srgb(Image& image, std::span<const std::uint8_t> icc_profile) {
  if (icc_profile.empty() || image.empty()) return ColourOutcome::AlreadySrgb;
  if (image.channels() != 3 && image.channels() != 4) return ColourOutcome::FellBackToSrgb;
  const Plan plan = plans().plan_for(icc_profile, image.channels());
  if (plan.outcome != ColourOutcome::Converted) return plan.outcome;
  // A grey profile on a colour photo describes some other file: converting would drop its colour.
  if (plan.grey_input && !neutral(image)) return ColourOutcome::FellBackToSrgb;
  lcms::transform_in_place(plan.transform.get(), image);
  return ColourOutcome::Converted;
}

ColourOutcome convert_to_srgb(Image& image, const SourceColour& colour) {
  switch (colour.kind) {
    case EmbeddedColour::Untagged:
    case EmbeddedColour::Srgb: return ColourOutcome::AlreadySrgb;
    case EmbeddedColour::Profile: return convert_to_srgb(image, colour.profile);
    case EmbeddedColour::AdobeRgbByExif: return convert_to_srgb(image, adobe_rgb_profile_bytes());
    case EmbeddedColour::Malformed: return ColourOutcome::FellBackToSrgb;
  }
  return ColourOutcome::AlreadySrgb;
}

bool profile_is_srgb(std::span<const std::uint8_t> icc_profile) {
  const lcms::Profile profile = lcms::open_profile(icc_profile);
  return profile && equals_srgb(profile.get());
}

std::uint64_t srgb_transforms_built() { return transforms_built.load(std::memory_order_relaxed); }

}  // namespace albora::intake

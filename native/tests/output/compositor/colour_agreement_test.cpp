// A spread composed from wide-gamut photos agrees with libvips's own conversion of the same
// photos to sRGB (icc_transform, perceptual, black-point compensation), measured as ΔE2000
// over every pixel of the photo: mean at most 1, worst at most 3. The exported files say they
// are sRGB, as exiftool reads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <lcms2.h>

#include "colour_fixtures.hpp"
#include "intake/decoders/decode_memory_budget.hpp"
#include "intake/decoders/image_decoder.hpp"
#include "output/compositor/compose_spread.hpp"
#include "output/compositor/spread_encoding.hpp"

namespace albora::output {
namespace {

using intake::test::FileBytes;
using nlohmann::json;

constexpr std::uint32_t kWidth = 96, kHeight = 64;

// Smooth ramps through saturated reds, greens, blues and their mixes.
intake::Image ramp_photo() {
  intake::Image image(kWidth, kHeight, 3);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      std::uint8_t* p = image.row(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(255 * x / (kWidth - 1));
      p[1] = static_cast<std::uint8_t>(255 * y / (kHeight - 1));
      p[2] = static_cast<std::uint8_t>(255 - 255 * (x + y) / (kWidth + kHeight - 2));
    }
  }
  return image;
}

// The photo alone on a spread of its own size, drawn at its own pixels.
json spread_of(const std::string& path) {
  return {{"width", kWidth},
          {"height", kHeight},
          {"items",
           {{{"type", "photo"},
             {"photoId", "p"},
             {"clip", {{"x", 0}, {"y", 0}, {"w", kWidth}, {"h", kHeight}, {"radius", 0}}},
             {"fit", {{"kind", "frame"}, {"cx", kWidth / 2}, {"cy", kHeight / 2}, {"rotation", 0}, {"sx", 1}, {"sy", 1}}}}}},
          {"photos", {{"p", {{"path", path}, {"longSide", kWidth}, {"standIn", false}}}}}};
}

struct Agreement {
  double mean = 0;
  double worst = 0;
};

Agreement delta_e00(const intake::Image& a, const intake::Image& b) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM to_lab = cmsCreateTransform(srgb, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  Agreement out;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      cmsCIELab la, lb;
      cmsDoTransform(to_lab, a.row(y) + x * a.channels(), &la, 1);
      cmsDoTransform(to_lab, b.row(y) + x * b.channels(), &lb, 1);
      const double d = cmsCIE2000DeltaE(&la, &lb, 1, 1, 1);
      out.mean += d;
      out.worst = std::max(out.worst, d);
    }
  }
  out.mean /= kWidth * kHeight;
  cmsDeleteTransform(to_lab);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
  return out;
}

// Runs a fixed command line of files this test made; its output, stripped of the last newline.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  EXPECT_EQ(::pclose(pipe), 0) << command;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(ColourAgreement, WideGamutPhotosPrintAsLibvipsConvertsThem) {
  const intake::Image photo = ramp_photo();
  intake::test::JpegOptions options;
  options.quality = 98;
  options.chroma_subsampled = false;
  const FileBytes jpeg = intake::test::make_jpeg(photo, options);
  const FileBytes adobe = intake::test::installed_profile("compatibleWithAdobeRGB1998.icc");
  const FileBytes p3 = intake::test::display_p3_profile();
  struct Case {
    const char* name;
    FileBytes file;
  };
  const Case cases[] = {
      {"adobe.jpg", intake::test::with_jpeg_profile(jpeg, adobe)},
      {"p3.jpg", intake::test::with_jpeg_profile(jpeg, p3)},
      {"p3.png", intake::test::with_png_chunk(intake::test::make_png(photo), "iCCP", intake::test::iccp_payload(p3))},
  };
  intake::test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir / c.name;
    intake::test::write_file(source, c.file);
    const std::string reference_path = dir / (std::string(c.name) + ".vips.png");
    run("vips icc_transform '" + source + "' '" + reference_path +
        "' srgb --embedded --intent perceptual --black-point-compensation 2>/dev/null");
    const intake::Image reference = intake::decode_image(intake::test::read_file(reference_path));
    // Not converting at all would be far off: the agreement below means something.
    ASSERT_GT(delta_e00(photo, reference).mean, 2.0);

    intake::DecodeMemoryScope memory;
    const PrintPlan plan = parse_print_plan(spread_of(source));
    SpreadCanvas canvas(plan.width, plan.height);
    const ComposeOutcome outcome = compose_spread(plan, canvas, disk_photo_reader(), nullptr);
    ASSERT_TRUE(outcome.missing.empty());
    for (const SpreadFormat format : {SpreadFormat::Png, SpreadFormat::Jpeg}) {
      SpreadEncoding encoding;
      encoding.format = format;
      const std::vector<std::uint8_t> bytes = encode_spread(canvas, encoding);
      const std::string exported = dir / (std::string(c.name) + (format == SpreadFormat::Png ? ".out.png" : ".out.jpg"));
      intake::test::write_file(exported, FileBytes(bytes.begin(), bytes.end()));
      // The file says what colour it is.
      EXPECT_EQ(run("exiftool -s3 -ColorSpaceData -ProfileDescription '" + exported + "'"), "RGB\nsRGB") << exported;
      if (format != SpreadFormat::Png) continue;
      const Agreement agreement = delta_e00(intake::decode_image(FileBytes(bytes.begin(), bytes.end())), reference);
      EXPECT_LE(agreement.mean, 1.0);
      EXPECT_LE(agreement.worst, 3.0);
      std::printf("%s: mean ΔE00 %.3f, worst %.3f\n", c.name, agreement.mean, agreement.worst);
    }
  }
}

}  // namespace
}  // namespace albora::output

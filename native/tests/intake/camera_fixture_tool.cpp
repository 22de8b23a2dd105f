// albora-camera-fixture: writes the phone and camera files the tests make, for the fuzzers'
// seeds, the hostile-files corpus and the rendition benchmark.
//   albora-camera-fixture dng PHOTO.jpg OUT.dng   the photo as a DNG (mosaic + the JPEG as preview)
//   albora-camera-fixture corpus DIR              small seeds and hostile cases into DIR/<kind>/
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "camera_fixtures.hpp"
#include "intake/decoders/jpeg_decoder.hpp"

using namespace albora::intake;
using namespace albora::intake::test;

namespace {

// Puts one byte in front of the file, which moves the file's own bytes up by one. The fuzzer seeds
// carry it, the hostile files are written without it.
FileBytes with_first_byte(std::uint8_t first, const FileBytes& file) {
  FileBytes out(file.size() + 1);
  out[0] = first;
  std::copy(file.begin(), file.end(), out.begin() + 1);
  return out;
}

void write_corpus(const std::string& dir) {
  // Creates missing parents too and accepts directories that already exist, so the tool can run
  // again over the same DIR.
  for (const char* kind : {"heif_fuzzer", "raw_fuzzer", "hostile"}) std::filesystem::create_directories(dir + "/" + kind);
  const Image picture = quadrant_image(32, 24);
  const FileBytes heic = make_heif(picture, {.exif_orientation = 6, .thumbnail = 8, .quality = 40});
  const FileBytes avif = make_heif(picture, {.avif = true, .quality = 40});
  const FileBytes dng = make_dng(quadrant_image(16, 12), {.orientation = 6});
  const FileBytes bare_dng = make_dng(quadrant_image(16, 12), {.orientation = 8, .preview = false});
  // This seed holds two turns at once: the EXIF orientation 6 already in heic and the irot
  // property added here.
  write_file(dir + "/heif_fuzzer/seed-irot-exif-thumbnail.heic", with_first_byte(8, heif_with_property(heic, "irot", 1)));
  write_file(dir + "/heif_fuzzer/seed-imir.avif", with_first_byte(0, heif_with_property(avif, "imir", 1)));
  write_file(dir + "/raw_fuzzer/seed-preview.dng", with_first_byte(16, dng));
  write_file(dir + "/raw_fuzzer/seed-developed.dng", with_first_byte(17, bare_dng));
  write_file(dir + "/hostile/heic-truncated.heic", truncated(heic, 0.7));
  write_file(dir + "/hostile/avif-truncated.avif", truncated(avif, 0.7));
  // A 64 x 48 mosaic takes 6144 bytes, far more than the directories before it, so half the file
  // ends inside the picture data.
  write_file(dir + "/hostile/dng-truncated.dng", truncated(make_dng(quadrant_image(64, 48), {.preview = false}), 0.5));
  write_file(dir + "/hostile/heic-100000x100000.heic", heif_with_stored_size(heic, 100000, 100000));
  write_file(dir + "/hostile/avif-100000x100000.avif", heif_with_stored_size(avif, 100000, 100000));
  // Only the stated size is huge; the mosaic behind it is still 16 x 12 samples, 384 bytes.
  write_file(dir + "/hostile/dng-100000x100000.dng",
             make_dng(quadrant_image(16, 12), {.preview = false, .stated_width = 100000, .stated_height = 100000}));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "dng" && argc == 4) {
      const FileBytes jpeg = read_file(argv[2]);
      // One JPEG is both the source of the mosaic and the embedded preview, so the two show the
      // same picture.
      write_file(argv[3], make_dng(decode_jpeg(jpeg), {.preview_jpeg = jpeg}));
      return 0;
    }
    if (mode == "corpus" && argc == 3) {
      write_corpus(argv[2]);
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  // Reached for an unknown mode or a wrong number of arguments; exit code 2 tells that apart from
  // 1, a failure during the work.
  std::fprintf(stderr, "usage: albora-camera-fixture dng PHOTO.jpg OUT.dng | corpus DIR\n");
  return 2;
}

// Small phone and camera photo files made in memory: HEIC and AVIF through libheif's encoders
// (with the rotation, mirroring, EXIF and thumbnail variants that matter) and a hand-built DNG.
#pragma once

#include <cstdint>
#include <string>

#include "fixtures.hpp"

namespace albora::intake::test {

struct HeifOptions {
  bool avif = false;
  std::uint32_t exif_orientation = 0;  // an Exif block with this orientation, when not 0
  std::uint32_t thumbnail = 0;         // a stored thumbnail of this long side, when not 0
  FileBytes icc = {};                  // an ICC profile, when not empty
  int quality = 90;
};
FileBytes make_heif(const Image& rgb, const HeifOptions& options = {});

// The file with one more property on its primary image: "irot" (value: quarter turns
// anticlockwise) or "imir" (value 0: top to bottom, 1: left to right, as amended). The file's item
// locations are moved along with the data behind the grown metadata.
FileBytes heif_with_property(const FileBytes& file, const std::string& type, std::uint8_t value);
// The file with every image's stored size (ispe) set to width x height, in place.
FileBytes heif_with_stored_size(const FileBytes& file, std::uint32_t width, std::uint32_t height);

struct DngOptions {
  std::uint16_t orientation = 1;
  bool preview = true;  // IFD0 holds a JPEG preview of the picture, the raw data a sub-IFD
  FileBytes preview_jpeg = {};  // the preview's bytes (of the same picture), else made here
  std::uint32_t stated_width = 0, stated_height = 0;  // sizes the raw directory claims, when not 0
};
// A 16-bit uncompressed RGGB DNG whose mosaic samples the picture (each 2 x 2 block of the
// picture gives one Bayer quad), so that a development shows the same picture.
FileBytes make_dng(const Image& rgb, const DngOptions& options = {});

// The leading part of a file, as a cut-off download leaves it.
FileBytes truncated(const FileBytes& file, double fraction);

}  // namespace albora::intake::test

// HEIF (HEIC from phones) and AVIF through libheif, with the HEVC and AV1 decoders the system's
// libheif was built with. Multi-image files give their primary image.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "intake/image.hpp"

namespace albora::intake {

// The primary image as 8-bit RGB (RGBA with an alpha plane), upright: libheif applies the
// file's rotation and mirroring (irot, imir); an EXIF orientation counts only in a file that
// has neither, since files carrying both describe the same turn twice. With long_side > 0, a
// stored thumbnail whose long side reaches long_side is decoded instead (the smallest such).
// Throws DecodeError; "This system cannot read HEIC photos" (or AVIF) when libheif has no
// decoder for the file's pictures.
Image decode_heif(std::span<const std::uint8_t> data, std::uint32_t long_side = 0);

// The primary image's ICC profile bytes as stored, for colour management; empty when the file
// has none (or only a coded colour description) or cannot be read.
std::vector<std::uint8_t> heif_icc_profile(std::span<const std::uint8_t> data);

// True when the file carries a rotation or mirroring property (irot, imir): then libheif has
// turned the pixels and an EXIF orientation is not applied again.
bool heif_has_transformations(std::span<const std::uint8_t> data);

}  // namespace albora::intake

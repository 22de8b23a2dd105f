// An ICC profile written into an encoded file, so that whoever opens it knows its colours:
// JPEG as APP2 "ICC_PROFILE" segments (split in order when over one segment's room), PNG as an
// iCCP chunk (zlib) right after the header.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace albora::output {

// Inserts the profile after the SOI marker and any JFIF (APP0) segment. Throws
// intake::DecodeError for bytes that do not start as a JPEG, or a profile too large for 255 segments.
void embed_icc_in_jpeg(std::vector<std::uint8_t>& jpeg, std::span<const std::uint8_t> profile);

// Inserts an iCCP chunk after IHDR. Throws intake::DecodeError for bytes that do not start as a PNG.
void embed_icc_in_png(std::vector<std::uint8_t>& png, std::span<const std::uint8_t> profile);

}  // namespace albora::output

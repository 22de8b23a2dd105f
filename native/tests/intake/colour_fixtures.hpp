// Photo files with colour statements, made in memory for the colour tests: profiles placed in
// each container's own way, EXIF colour-space blocks, and a Display P3 profile made with lcms2.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "fixtures.hpp"

namespace albora::intake::test {

using Profile = std::span<const std::uint8_t>;

// The JPEG with the profile split over APP2 "ICC_PROFILE" segments of at most `chunk` bytes,
// right after SOI. `order` lists the sequence numbers as written (empty: 1, 2, 3 ...); `count`
// overrides the total each segment declares (0: the true number).
FileBytes with_jpeg_profile(const FileBytes& jpeg, Profile profile, std::size_t chunk = 65519,
                            std::vector<int> order = {}, int count = 0);

// A PNG chunk inserted after IHDR, with its CRC.
FileBytes with_png_chunk(const FileBytes& png, const char type[4], Profile data);
// The payload of an iCCP chunk: a name, compression method 0 and the zlib-compressed profile.
FileBytes iccp_payload(Profile profile);

// Uncompressed baseline TIFF of an RGB image; with a profile in tag 34675 when not empty, and
// with an EXIF IFD when `exif` is set (see exif_colour_block).
FileBytes make_tiff_with_profile(const Image& rgb, Profile profile);

// Lossless WebP in an extended container with an ICCP chunk.
FileBytes make_webp_with_profile(const Image& image, Profile profile);

// A TIFF-structured EXIF block: IFD0 pointing to an EXIF IFD with ColorSpace `colour_space`,
// which points to an interoperability IFD with the index `interop` ("R03", "R98").
FileBytes exif_colour_block(std::uint16_t colour_space, const std::string& interop, bool big_endian = false);

// Display P3 (DCI-P3 primaries, D65 white, the sRGB curve), made with lcms2.
FileBytes display_p3_profile();

// An installed profile file (icc-profiles-free).
FileBytes installed_profile(const std::string& name);

}  // namespace albora::intake::test

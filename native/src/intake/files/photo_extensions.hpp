// The file name endings taken as photos by the file chooser's filter, folder relinking and
// drops: the web formats, TIFF and BMP, phone photos (HEIC, HEIF, AVIF) and camera RAW files.
#pragma once

#include <array>
#include <string_view>

namespace albora {

inline constexpr std::array<std::string_view, 20> kPhotoExtensions = {
    "jpg", "jpeg", "png", "webp", "tif", "tiff", "gif", "bmp", "heic", "heif",
    "hif", "avif", "cr2", "cr3", "nef", "arw", "raf", "orf", "rw2", "dng",
};

}  // namespace albora

// JPEG for print: full chroma resolution (4:4:4) at the top qualities, and the print density
// in the JFIF header. Web view canvases encode with halved chroma, which a print lab sees in
// fine coloured detail, so print exports are encoded here instead.
#pragma once

#include <cstdint>

#include "shell/command.hpp"

namespace albora {

// `rgba` holds width × height pixels of four bytes. Throws CommandError with the encoder's text.
Bytes encode_print_jpeg(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, int quality,
                        std::uint16_t dpi);

}  // namespace albora

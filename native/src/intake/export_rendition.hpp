// A photo prepared for a print export: upright, reduced to the long side its largest use on a
// spread needs (never enlarged), as one image file the web view decodes. Opaque photos come as
// JPEG at quality 100 with full chroma resolution, photos with transparency (logos) as PNG.
// JPEG files are decoded at the smallest IDCT scale that still covers the long side, so a
// 24-megapixel original in a small frame never exists at full size in memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "intake/colour/embedded_profile.hpp"
#include "intake/decoders/jpeg_decoder.hpp"
#include "intake/image.hpp"
#include "intake/rendition_bundle.hpp"
#include "intake/result.hpp"

namespace albora::intake {

constexpr int kExportRenditionJpegQuality = 100;

// The first step alone: the photo decoded at the smallest JPEG scale that covers `long_side`
// (every other format at its own size), neither reduced further nor turned upright;
// trace.orientation says how to turn it. Throws as export_image does.
Image export_decode(std::span<const std::uint8_t> source, std::uint32_t long_side, RenditionTrace& trace);

// The same with the pixels left in the file's own colour space, which `colour` names, so that a
// caller that reduces the photo first converts the smaller image (convert_to_srgb).
// With `rows`, a JPEG decodes only the rows it names (see decode_jpeg_scaled); the rest of
// the image holds nothing. Other formats decode whole.
Image export_decode_unconverted(std::span<const std::uint8_t> source, std::uint32_t long_side, RenditionTrace& trace,
                                SourceColour& colour, const RowsNeeded& rows = nullptr);

// The photo itself, upright and reduced as above, for a caller that composes it in place (the
// print compositor). Throws DecodeError or std::bad_alloc; the caller holds the decode memory
// scope.
Image export_image(std::span<const std::uint8_t> source, std::uint32_t long_side, RenditionTrace* trace = nullptr);

// long_side 0 keeps the photo's own size. Errors are the decoder's or encoder's text.
Result<std::vector<std::uint8_t>> export_rendition(std::span<const std::uint8_t> source, std::uint32_t long_side,
                                                   RenditionTrace* trace = nullptr);

// The same for a file on disk; errors reading it are the operating system's text.
Result<std::vector<std::uint8_t>> export_rendition_for_path(const std::string& path, std::uint32_t long_side,
                                                            RenditionTrace* trace = nullptr);

}  // namespace albora::intake

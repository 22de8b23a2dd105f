// GIF decoding with giflib: the first frame only, placed on the logical screen. A frame with a
// transparent colour, or one that leaves part of the screen uncovered, gives an RGBA image.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "intake/decoders/image_decoder.hpp"
#include "intake/decoders/image_limits.hpp"

namespace albora::intake {

namespace {

// Read position that giflib hands back through UserData. It must outlive the GIF handle, so
// decode_gif declares it first.
struct GifSource {
  std::span<const std::uint8_t> data;
  std::size_t offset = 0;
};

int read_from_memory(GifFileType* gif, GifByteType* out, int length) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  // The offset never passes the end because each read is cut to what is left, so this cannot wrap.
  // A count shorter than asked for tells giflib that the data ran out.
  const std::size_t available = source->data.size() - source->offset;
  const std::size_t n = std::min<std::size_t>(available, static_cast<std::size_t>(std::max(length, 0)));
  std::memcpy(out, source->data.data() + source->offset, n);
  source->offset += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

[[noreturn]] void fail(int code) {
  // GifErrorString returns null for a code it does not know, hence the fallback text.
  const char* text = GifErrorString(code);
  throw DecodeError(std::string("GIF: ") + (text ? text : "decoding failed"));
}

// Reads records up to the first image descriptor, keeping the transparent colour of the
// graphic control extension that precedes it.
int read_to_first_frame(GifFileType* gif) {
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) fail(gif->Error);
    // Returns with the reader placed at the image descriptor, so DGifGetImageDesc has to be the
    // next call.
    if (type == IMAGE_DESC_RECORD_TYPE) return transparent;
    if (type == TERMINATE_RECORD_TYPE) throw DecodeError("GIF: the file holds no image");
    if (type != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) fail(gif->Error);
    // The first byte of an extension block is its length and the content follows; a graphic
    // control block needs four bytes of it.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
      GraphicsControlBlock gcb;
      if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
    }
    // An extension is a chain of sub-blocks. It must be read to its end, where block becomes null,
    // or the next record type would be taken from leftover extension data.
    while (block) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) fail(gif->Error);
    }
  }
}

}  // namespace

Image decode_gif(std::span<const std::uint8_t> data) {
  GifSource source{data};
  int error = 0;
  GifHandle gif(DGifOpen(&source, read_from_memory, &error));
  if (!gif) fail(error);

  const int transparent = read_to_first_frame(gif.get());
  if (DGifGetImageDesc(gif.get()) == GIF_ERROR) fail(gif->Error);
  const GifImageDesc& frame = gif->Image;
  // Some encoders write a zero logical screen; the frame then defines the canvas.
  const int screen_w = gif->SWidth > 0 ? gif->SWidth : frame.Left + frame.Width;
  const int screen_h = gif->SHeight > 0 ? gif->SHeight : frame.Top + frame.Height;
  check_image_size(static_cast<std::uint64_t>(std::max(screen_w, 0)), static_cast<std::uint64_t>(std::max(screen_h, 0)));
  // The frame may be larger than the screen, and the row list and line buffer are sized from it,
  // so it needs its own check.
  check_image_size(static_cast<std::uint64_t>(std::max(frame.Width, 0)), static_cast<std::uint64_t>(std::max(frame.Height, 0)));

  // A frame's own colour table takes precedence over the global one.
  const ColorMapObject* palette = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!palette || !palette->Colors || palette->ColorCount <= 0) throw DecodeError("GIF: the frame has no colour table");

  const bool covers_screen =
      frame.Left == 0 && frame.Top == 0 && frame.Width >= screen_w && frame.Height >= screen_h;
  // On a 100 x 100 screen, a frame of 100 x 80 at the corner leaves 20 rows bare, so the image
  // gets alpha even without a transparent colour.
  const bool alpha = transparent != NO_TRANSPARENT_COLOR || !covers_screen;
  const int channels = alpha ? 4 : 3;
  Image image(static_cast<std::uint32_t>(screen_w), static_cast<std::uint32_t>(screen_h), channels);
  std::memset(image.data(), 0, image.size_bytes());  // uncovered screen is transparent black

  // Rows in the order the file stores them (interlaced files in four passes).
  std::vector<int> row_order;
  row_order.reserve(static_cast<std::size_t>(frame.Height));
  if (frame.Interlace) {
    // For a height of 10 the passes give rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int y = starts[pass]; y < frame.Height; y += steps[pass]) row_order.push_back(y);
    }
  } else {
    for (int y = 0; y < frame.Height; ++y) row_order.push_back(y);
  }

  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
  for (int y : row_order) {
    // Each row is decoded even if it falls outside the screen, because the compressed data can
    // only be read in sequence.
    if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) fail(gif->Error);
    const int screen_y = frame.Top + y;
    if (screen_y < 0 || screen_y >= screen_h) continue;
    std::uint8_t* out = image.row(static_cast<std::uint32_t>(screen_y));
    for (int x = 0; x < frame.Width; ++x) {
      const int screen_x = frame.Left + x;
      if (screen_x < 0 || screen_x >= screen_w) continue;
      const int index = line[static_cast<std::size_t>(x)];
      std::uint8_t* px = out + static_cast<std::size_t>(screen_x) * channels;
      // Without a transparent colour the value is -1, which no pixel index equals.
      if (index == transparent) continue;  // stays transparent
      // An index beyond the colour table is drawn black rather than read past the table's end.
      const GifColorType colour = index < palette->ColorCount ? palette->Colors[index] : GifColorType{0, 0, 0};
      px[0] = colour.Red;
      px[1] = colour.Green;
      px[2] = colour.Blue;
      if (alpha) px[3] = 255;
    }
  }
  return image;
}

}  // namespace albora::intake

/*
 * Turns a call's raw four-byte pixels into JPEG bytes: the numeric headers are range-checked, the
 * body length is matched against the two sides, and only then does the encoder see the buffer.
 * Registration makes it a task that takes nothing from the services.
 */
#include "output/print_jpeg_command.hpp"

#include <charconv>

#include "output/print_jpeg.hpp"
#include "shell/args.hpp"

namespace albora {
namespace {

// A decimal header within [low, high], else CommandError naming the header.
std::uint32_t number_header(const Call& call, const char* name, std::uint32_t low, std::uint32_t high) {
  const std::string* text = header(call, name);
  std::uint32_t value = 0;
  if (text) {
    const char* end = text->data() + text->size();
    auto [at, error] = std::from_chars(text->data(), end, value);
    // Parsing stops at the first character that is not a digit, so "300px" yields 300 but fails
    // the end check. Overflow, a sign, a leading space and empty text fail as well.
    if (error == std::errc() && at == end && !text->empty() && value >= low && value <= high) return value;
  }
  throw CommandError{std::string("invalid header ") + name};
}

}  // namespace

Bytes encode_print_jpeg_call(const Call& call) {
  const Bytes& body = require_body(call);
  // JPEG's own limit on a side.
  const std::uint32_t width = number_header(call, "x-width", 1, 65500);
  const std::uint32_t height = number_header(call, "x-height", 1, 65500);
  const int quality = static_cast<int>(number_header(call, "x-quality", 1, 100));
  const auto dpi = static_cast<std::uint16_t>(number_header(call, "x-dpi", 1, 65535));
  // The encoder receives a pointer and two sides but no length, so this check keeps it inside the
  // body. The product is widened first because 65500 × 65500 × 4 does not fit 32 bits.
  if (body.size() != static_cast<std::size_t>(width) * height * 4) {
    throw CommandError{"pixel data does not match " + std::to_string(width) + " × " + std::to_string(height)};
  }
  return encode_print_jpeg(body.data(), width, height, quality, dpi);
}

Reply encode_print_jpeg_command(const Call& call, Services&) { return Reply::bytes(encode_print_jpeg_call(call)); }

void register_print_jpeg_command(CommandTable& table) {
  table.add("encode_print_jpeg", Mode::Task, encode_print_jpeg_command);
}

}  // namespace albora

// The interface files compiled into the executable, Brotli-compressed. The table is generated
// at build time by tools/embed from the built interface (ui/dist), sorted by path.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "shell/command.hpp"

namespace albora {

struct EmbeddedFile {
  std::string_view path;          // "/index.html"
  std::string_view content_type;  // "text/html; charset=utf-8"
  const unsigned char* compressed;
  std::size_t compressed_size;
  std::size_t size;               // decompressed
};

// The file served for a request path: "/" means the entry page; a query is not part of the
// path. None for anything not in the table.
const EmbeddedFile* find_embedded(std::span<const EmbeddedFile> table, std::string_view request_path);

// The file's bytes; throws std::runtime_error if the compressed data is damaged.
Bytes decompress_embedded(const EmbeddedFile& file);

// The table compiled into this executable (empty in programs without the interface).
std::span<const EmbeddedFile> embedded_interface_files();

}  // namespace albora

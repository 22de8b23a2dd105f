/*
 * Looks up a request path in a table of Brotli-compressed files and unpacks an entry into a fresh
 * buffer. Lookup is a binary search, so the table must be sorted by path.
 */
#include "shell/embedded_files.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <stdexcept>

namespace albora {

const EmbeddedFile* find_embedded(std::span<const EmbeddedFile> table, std::string_view request_path) {
  // "/app.js?v=2" becomes "/app.js"; with neither mark, npos keeps the whole path.
  request_path = request_path.substr(0, request_path.find_first_of("?#"));
  if (request_path.empty() || request_path == "/") request_path = "/index.html";
  auto it = std::lower_bound(table.begin(), table.end(), request_path,
                             [](const EmbeddedFile& f, std::string_view p) { return f.path < p; });
  if (it == table.end() || it->path != request_path) return nullptr;
  return &*it;
}

Bytes decompress_embedded(const EmbeddedFile& file) {
  Bytes out(file.size);
  std::size_t out_size = out.size();
  const auto result = BrotliDecoderDecompress(file.compressed_size, file.compressed, &out_size, out.data());
  // A stream that unpacks to fewer bytes than recorded is refused too.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != file.size) {
    throw std::runtime_error("embedded file " + std::string(file.path) + " is damaged");
  }
  return out;
}

}  // namespace albora

/*
 * Gathers a photo's times from the head of its file and its focal point from its thumbnail
 * rendition. The two parts are independent, so either can be missing while the other is filled in.
 */
#include "intake/photo_facts.hpp"

#include "intake/cache/rendition_cache.hpp"
#include "intake/decoders/exif_capture_time.hpp"
#include "intake/decoders/image_decoder.hpp"
#include "intake/file_head.hpp"

namespace albora::intake {

namespace {

std::optional<Focus> focus_of(const std::string& path, std::uint32_t thumb_max, const std::string& cache_directory) {
  // A display size of 0 asks for the thumbnail alone.
  Result<Bundle> bundle = renditions_for_path(path, thumb_max, 0, cache_directory);
  if (!bundle.ok()) return std::nullopt;
  const auto header = read_bundle_header(bundle.value());
  if (!header || header->thumbnail_length == 0) return std::nullopt;
  // The thumbnail follows the 25-byte header, so 1000 bytes of it occupy offsets 25 to 1024.
  // read_bundle_header has already matched the lengths to the bundle's size.
  const std::span<const std::uint8_t> thumbnail(bundle.value().data() + kBundleHeaderSize, header->thumbnail_length);
  try {
    return attention_focus(decode_image(thumbnail));
  } catch (const DecodeError&) {
    return std::nullopt;
  }
}

}  // namespace

PhotoFacts read_photo_facts(const std::string& path, std::uint32_t thumb_max, const std::string& cache_directory) {
  PhotoFacts facts;
  if (const auto head = read_file_head(path)) {
    facts.modified_ms = head->modified_ms;
    if (const auto time = read_capture_time(head->bytes)) facts.captured_ms = time->epoch_ms;
  }
  if (!cache_directory.empty()) facts.focus = focus_of(path, thumb_max, cache_directory);
  return facts;
}

}  // namespace albora::intake

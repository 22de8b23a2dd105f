// The on-disk rendition cache: one file per (path, size, modification time, sizes) holding a
// complete bundle, named by a SipHash-1-3 key and made visible atomically by a rename.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "intake/rendition_bundle.hpp"
#include "intake/result.hpp"

namespace albora::intake {

// The cache format version: changes whenever the bundle format or the rendition parameters do.
// The colour handling (kColourHandling) is part of the key as well.
constexpr std::string_view kRenditionCacheTag = "renditions-v2";

struct CacheKeyInput {
  std::string_view path;         // as given, not canonicalised
  std::uint64_t size = 0;        // bytes, as the file system reports them
  unsigned __int128 modified_ns = 0;  // since the Unix epoch; 0 before it
  std::uint32_t thumb_max = 0;
  std::uint32_t display_max = 0;
};

std::uint64_t rendition_cache_key(const CacheKeyInput& input);

// "00c0ffee00c0ffee.bin"
std::string cache_entry_name(std::uint64_t key);
// "00c0ffee00c0ffee.4711.3.tmp": process id and a per-process sequence number, so that no two
// writers, in one process or in two, ever share a temporary file.
std::string cache_temporary_name(std::uint64_t key);

// How a path request was answered (for tests, the tool and benchmarks).
enum class CacheOutcome { Hit, Built };

// The bundle for a photo file: the cache entry when one exists, else freshly built and stored.
Result<Bundle> renditions_for_path(const std::string& path, std::uint32_t thumb_max, std::uint32_t display_max,
                                   const std::string& cache_directory, RenditionTrace* trace = nullptr,
                                   CacheOutcome* outcome = nullptr);

// Reads a whole file; errors are the operating system's text.
Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path);

}  // namespace albora::intake

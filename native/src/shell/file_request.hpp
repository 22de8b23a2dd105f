// What the local-file scheme answers for an address, free of WebKit: the file's bytes, or a
// status with the error text as the body. Runs on a worker; never throws.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shell/command.hpp"

namespace albora {

struct FileAnswer {
  unsigned status = 200;
  std::string content_type;
  Bytes body;
};

using FileReader = std::function<Bytes(const std::string& path)>;

// 200 with the file's bytes and its type; 404 with "not found" for an address that names no
// absolute path, or with the reader's error text (a device, a FIFO, a huge file, no memory).
FileAnswer answer_file_url(std::string_view url, const FileReader& read) noexcept;
// The same with the photo-file reader: anything but a photo is refused.
FileAnswer answer_file_url(std::string_view url) noexcept;

}  // namespace albora

// Addresses of the app's two schemes, taken apart without a URL library:
//   albora://app/ipc/<encodeURIComponent(command)>             a command
//   albora-file://localhost/<percent-encoded absolute path>     a local file
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace albora {

inline constexpr std::string_view kFileScheme = "albora-file";

// Percent-decoding; none for a malformed escape or an encoded NUL.
std::optional<std::string> percent_decode(std::string_view text);

// Percent-encoding of every byte but ASCII letters, digits and the bytes of `plain`.
std::string percent_encode(std::string_view text, std::string_view plain);

// The command named by a request path ("/ipc/plugin%3Aopener%7Copen_url"), else none.
std::optional<std::string> command_name_from_path(std::string_view path);

// The absolute path a file-scheme address stands for. The path may arrive with its slashes
// encoded ("/%2Fhome%2Fa.jpg", as encodeURIComponent writes it) or plain ("/home/a.jpg").
// None for another host, a malformed escape, or a path that is not absolute.
std::optional<std::string> file_path_from_url(std::string_view url);

// The address under which the page reaches a local file.
std::string file_url_for_path(std::string_view absolute_path);

}  // namespace albora

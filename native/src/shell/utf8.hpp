// Whether bytes are well-formed UTF-8 text (no overlong forms, surrogates or code points past
// Unicode): file names that are not cannot travel to the page as text.
#pragma once

#include <string_view>

namespace albora {

bool is_valid_utf8(std::string_view text);

}  // namespace albora

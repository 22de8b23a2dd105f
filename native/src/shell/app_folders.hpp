// Per-user folders of the application: "<base>/<app id>/<name>", the base being an XDG base
// folder variable's value when it is absolute, else a fixed folder under the home folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace albora {

inline constexpr std::string_view kAppId = "com.albora.app";

// The folder for the given environment values (either may be null): `xdg_base` when absolute
// (a relative value is invalid and ignored), else "<home>/<home_base>"; then "<app id>/<name>".
// Nothing when neither gives an absolute base.
std::optional<std::string> app_folder_for(const char* xdg_base, const char* home, std::string_view home_base,
                                          std::string_view name);

}  // namespace albora

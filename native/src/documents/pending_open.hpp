// A project file handed to the application from outside (the command line, a file manager's
// "Open with", a second launch) waits here until the page asks for it.
//
//   begin_open_pending        -> {session, size} | null   (task: nothing waiting gives null)
//
// It starts the same read session as `begin_open`, without a dialog, so the page reads the file
// exactly as when the user chose it. A path that is not a readable regular file fails with a
// message naming it; nothing else changes.
#pragma once

#include <string>
#include <string_view>

#include "shell/dispatcher.hpp"
#include "shell/services.hpp"

namespace albora {

// Longer paths are refused before anything touches the file system.
inline constexpr std::size_t kMaxPendingPathBytes = 4096;

// Asks the page to come and take a waiting file (a window event it listens for).
inline constexpr std::string_view kOpenPendingScript = "window.dispatchEvent(new Event('albora:open-pending'));";

// Replaces whatever waited: of several files handed over before the page asked, the last wins.
void hand_over_project_file(Services& services, const std::string& path);
// For something that cannot be opened at all (not a local file): the page is told `reason`.
void hand_over_unopenable(Services& services, const std::string& name, const std::string& reason);

// "Could not open "NAME": REASON", with bytes that are not text shown as "?".
std::string open_refusal_text(const std::string& path, std::string_view reason);

Reply begin_open_pending(const Call& call, Services& services);

void register_pending_open_command(CommandTable& table);

}  // namespace albora

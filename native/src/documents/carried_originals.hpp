// Originals carried inside a portable project file are copied out, while the file is read,
// into a private folder of the application's data ("<XDG data home>/com.albora.app/
// carried-originals", mode 0700) and used from there by path like any original, so they never
// have to live in the page. Their bytes come from outside: each copy is bounded by what the
// file still holds and by the largest photo the program reads, its name is made here (nothing
// in the file becomes part of a path), and a failed copy leaves nothing behind.
//
//   extract_original {session, len, type} -> {path}   (task: the next `len` bytes of the read
//                                                      session into a new private file; `type`
//                                                      is the original's media type and only
//                                                      chooses the extension)
//   skip_chunk {session, len}           -> null       (inline: passes over `len` bytes)
//   sweep_carried_originals {keep}      -> number     (task: removes every copy whose path is
//                                                      not in `keep`, except those of read
//                                                      sessions still open)
//
// `end_open {session, discard: true}` removes the copies that session made (an open that failed).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "shell/dispatcher.hpp"
#include "shell/services.hpp"

namespace albora {

inline constexpr std::string_view kCarriedFolderName = "carried-originals";

// The folder for the given environment values (either may be null): $XDG_DATA_HOME, else
// ~/.local/share, then "com.albora.app/carried-originals"; none without an absolute base.
std::optional<std::string> carried_originals_folder_for(const char* xdg_data_home, const char* home);

// This process's folder: the services' own when set, else from the environment. Throws
// CommandError when there is none.
std::string carried_originals_folder(const Services& services);

// Creates the folder (and its parents) when missing and makes it private: a directory owned
// by this user with mode 0700. Throws CommandError with the system's text, or when the path is
// a link or another user's.
void ensure_private_folder(const std::string& folder);

// The extension of a copy for the original's media type ("jpg" for anything unknown).
std::string_view extension_for_type(std::string_view type);

// Whether `name` is one this folder's copies are given (a generated stem and a known extension).
bool is_carried_name(std::string_view name);

// Removes from `folder` every copy not named in `keep` (full paths) or by `pinned` (names,
// asked once the folder has been listed); answers how many went. Anything else in the folder
// is left alone.
std::size_t sweep_carried_folder(const std::string& folder, const std::set<std::string>& keep,
                                 const std::function<std::set<std::string>()>& pinned);

// Removes the copies a read session made.
void discard_extracted(ReadingFile& session, const Services& services);

Reply extract_original(const Call& call, Services& services);
Reply skip_chunk(const Call& call, Services& services);
Reply sweep_carried_originals(const Call& call, Services& services);

void register_carried_original_commands(CommandTable& table);

}  // namespace albora

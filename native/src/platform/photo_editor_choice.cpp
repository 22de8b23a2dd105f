/*
 * Picks one program to edit a photo from the candidates it is given. Each candidate gets a rank
 * from its id, program name and categories, or none if it does not qualify, and one pass keeps the
 * first with the lowest rank. All matching is done on lowercased text.
 */
#include "platform/photo_editor_choice.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace albora {
namespace {

std::string lower(std::string_view text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold in UTF-8 text.
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::vector<std::string> split_categories(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    // Empty pieces are dropped, so "Graphics;Photography;" gives just "graphics" and
    // "photography".
    if (end > start) out.push_back(lower(text.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}

bool has(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Matched against the entry id and the program's file name, so native packages
// (gimp.desktop) and Flatpak installs (org.gimp.GIMP.desktop) both count.
constexpr std::array<std::string_view, 6> kKnownEditors = {"gimp", "krita", "darktable", "rawtherapee", "pinta", "photoflare"};

bool is_known_editor(const EditorCandidate& candidate) {
  const std::string id = lower(candidate.id);
  std::string program = lower(candidate.executable);
  if (const auto slash = program.find_last_of('/'); slash != std::string::npos) program = program.substr(slash + 1);
  return std::any_of(kKnownEditors.begin(), kKnownEditors.end(), [&](std::string_view name) {
    return id.find(name) != std::string::npos || program.find(name) != std::string::npos;
  });
}

// 0 for a known editor, 1 for another editing program, none for viewers and the rest.
std::optional<int> rank(const EditorCandidate& candidate) {
  if (is_known_editor(candidate)) return 0;
  const auto categories = split_categories(candidate.categories);
  // Tested before the editing categories, so "Viewer;Photography" is turned down; a known editor
  // has already returned 0 and keeps its place even with that category.
  if (has(categories, "viewer")) return std::nullopt;
  if (has(categories, "rastergraphics") || has(categories, "photography")) return 1;
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> choose_photo_editor(const std::vector<EditorCandidate>& candidates) {
  std::optional<std::size_t> best;
  int best_rank = 2;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto r = rank(candidates[i]);
    // Strictly less, so the earlier of two equals stays: ranks none, 1, 0, 0 choose index 2.
    if (r && *r < best_rank) {
      best = i;
      best_rank = *r;
    }
  }
  return best;
}

}  // namespace albora

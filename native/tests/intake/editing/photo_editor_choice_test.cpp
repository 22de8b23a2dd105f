/*
 * Tests the choice of a photo editor as a pure function over candidates, with no desktop involved.
 * Each case passes a list in the desktop's order and expects the index of the winner, or no value
 * when nothing in the list can edit.
 */
#include <gtest/gtest.h>

#include "platform/photo_editor_choice.hpp"

namespace albora {
namespace {

// Has the same RasterGraphics category as real editors, so only Viewer tells it apart.
const EditorCandidate kViewer{"org.gnome.eog.desktop", "eog", "GNOME;GTK;Graphics;2DGraphics;RasterGraphics;Viewer;"};
const EditorCandidate kBrowser{"firefox.desktop", "firefox", "Network;WebBrowser;"};
const EditorCandidate kShotwell{"shotwell.desktop", "shotwell", "Graphics;Photography;GNOME;GTK;"};
const EditorCandidate kGimp{"gimp.desktop", "gimp-2.10", "Graphics;2DGraphics;RasterGraphics;GTK;"};
// The program is the Flatpak launcher and the categories are empty, which leaves the entry id as
// the only clue.
const EditorCandidate kGimpFlatpak{"/var/lib/flatpak/exports/share/applications/org.gimp.GIMP.desktop", "/usr/bin/flatpak", ""};
const EditorCandidate kKrita{"org.kde.krita.desktop", "krita", "Qt;KDE;Graphics;2DGraphics;RasterGraphics;"};
const EditorCandidate kUnknownPainter{"painter.desktop", "painter", "Graphics;RasterGraphics;"};

TEST(PhotoEditorChoice, PrefersKnownEditorsThenEditingProgramsNeverViewers) {
  struct Case {
    const char* what;
    std::vector<EditorCandidate> candidates;
    // An index into candidates, where 0 is a valid choice and differs from no value.
    std::optional<std::size_t> chosen;
  };
  const std::vector<Case> cases = {
      {"nothing installed", {}, std::nullopt},
      {"only a viewer and a browser", {kViewer, kBrowser}, std::nullopt},
      {"a known editor behind the default viewer", {kViewer, kGimp}, 1},
      {"a Flatpak install, known by its entry id", {kViewer, kGimpFlatpak}, 1},
      {"known editors keep the desktop's order", {kKrita, kGimp}, 0},
      {"a known editor beats another raster program", {kUnknownPainter, kViewer, kKrita}, 2},
      {"a photography program without a known name", {kBrowser, kShotwell}, 1},
      {"an unknown raster program that is no viewer", {kViewer, kUnknownPainter}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_photo_editor(c.candidates), c.chosen) << c.what;
}

}  // namespace
}  // namespace albora

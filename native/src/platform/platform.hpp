// Everything the native half asks of the desktop: file dialogs, opening addresses, revealing
// files. Commands call these from worker threads; an implementation that needs the event
// thread (GTK) hands the work over and waits.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace albora {

struct FileFilter {
  std::string name;                     // "Albora project"
  std::vector<std::string> extensions;  // without the dot: "album"
};

struct SaveDialogRequest {
  FileFilter filter;
  std::string proposed_name;
  std::optional<std::string> folder = std::nullopt;  // the folder to open in; none: the dialog's own choice
};

struct OpenDialogRequest {
  FileFilter filter;
};

struct PickFilesRequest {
  std::vector<FileFilter> filters;
};

struct FolderDialogRequest {
  std::optional<std::string> start_hint;  // a path near which the dialog opens
};

// Empty on success, else the error text to hand to the interface.
using PlatformError = std::optional<std::string>;

// A colour read from the screen: sRGB components 0 … 1 (a system sampler may report values
// outside that range for wide-gamut colours; the caller clamps).
struct ScreenColour {
  double red = 0;
  double green = 0;
  double blue = 0;
};

// What sampling the screen gave: a colour, or the error text for the interface.
struct ColourSample {
  std::optional<ScreenColour> colour;
  std::string error;
};

// How this desktop lets the user take a colour from the screen.
enum class ColourSampler {
  Unavailable,  // not at all: the pipette is hidden
  System,   // the desktop's own sampler: one call waits until the user picked or cancelled
  Pointer,  // the interface shows its own overlay; each call reads the pixel under the pointer
};

inline constexpr const char* kColourSamplingCancelledText = "Colour sampling was cancelled";
inline constexpr const char* kColourSamplerUnavailableText = "The screen colour sampler is not available";
inline constexpr const char* kColourSamplerStoppedText = "The screen colour sampler stopped unexpectedly: ";

// An installed program that edits photos, as the desktop knows it.
struct PhotoEditor {
  std::string id;    // the desktop's own handle for it (a desktop entry id on Linux)
  std::string name;  // shown to the user: "GIMP"
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The chosen path, or none when the user cancelled.
  virtual std::optional<std::string> save_dialog(const SaveDialogRequest& request) = 0;
  virtual std::optional<std::string> open_dialog(const OpenDialogRequest& request) = 0;
  // Whether the existing file at `path` may be replaced. Asked when a name chosen in the save
  // dialog became this path after the dialog had closed (its extension was added), so the
  // dialog itself never asked. True to replace.
  virtual bool confirm_replace(const std::string& path) = 0;
  // Any number of files; empty when cancelled.
  virtual std::vector<std::string> pick_files(const PickFilesRequest& request) = 0;
  virtual std::optional<std::string> choose_folder(const FolderDialogRequest& request) = 0;

  // Opens an address in the user's default browser (or mail, or phone program).
  virtual PlatformError open_url(const std::string& url) = 0;
  // Starts showing a file in the desktop's file manager; returns without waiting for it.
  virtual PlatformError reveal(const std::string& path) = 0;

  // The photo editor to open this file with, or none when no editor is installed. Platforms
  // without external editing find none.
  virtual std::optional<PhotoEditor> find_photo_editor(const std::string& path) {
    (void)path;
    return std::nullopt;
  }
  // Starts the editor on the file without waiting for it.
  virtual PlatformError open_in_editor(const PhotoEditor& editor, const std::string& path) {
    (void)editor;
    (void)path;
    return "No photo editor was found on this computer";
  }

  // Every installed font family the user can choose, one name each, in no particular order.
  // Throws CommandError when the font system cannot be read.
  virtual std::vector<std::string> font_families() = 0;

  virtual ColourSampler colour_sampler() { return ColourSampler::Unavailable; }
  // Blocks until there is a colour (or the user cancelled); never call on the event thread.
  virtual ColourSample sample_screen_colour() { return {std::nullopt, kColourSamplerUnavailableText}; }
  // The user gave up: a system sampler still showing is taken down. Any thread.
  virtual void cancel_screen_colour_sample() {}
};

}  // namespace albora

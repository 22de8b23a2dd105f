// The desktop platform on GTK 3: native file choosers (through the desktop portal when there
// is one), the default handler for addresses, the file manager over D-Bus, fonts through
// fontconfig, and the screen colour through the desktop portal (or the X11 screen).
//
// Commands call in from worker threads; each dialog is shown on the event thread while the
// calling thread waits for the answer, so the window stays responsive.
#pragma once

#include <gtk/gtk.h>

#include "platform/platform.hpp"
#include "platform/portal_colour_picker.hpp"

namespace albora {

class LinuxPlatform : public Platform {
 public:
  // Dialogs are made transient for this window. Set once the window exists (event thread).
  void set_parent(GtkWindow* parent);

  std::optional<std::string> save_dialog(const SaveDialogRequest& request) override;
  std::optional<std::string> open_dialog(const OpenDialogRequest& request) override;
  bool confirm_replace(const std::string& path) override;
  std::vector<std::string> pick_files(const PickFilesRequest& request) override;
  std::optional<std::string> choose_folder(const FolderDialogRequest& request) override;
  PlatformError open_url(const std::string& url) override;
  PlatformError reveal(const std::string& path) override;
  std::optional<PhotoEditor> find_photo_editor(const std::string& path) override;
  PlatformError open_in_editor(const PhotoEditor& editor, const std::string& path) override;
  std::vector<std::string> font_families() override;
  ColourSampler colour_sampler() override;
  ColourSample sample_screen_colour() override;
  void cancel_screen_colour_sample() override;

 private:
  std::string parent_handle();

  GtkWindow* parent_ = nullptr;
  // Read on the event thread when the parent is set, for use on workers.
  bool on_x11_ = false;
  PortalPickCancel portal_pick_;
};

}  // namespace albora

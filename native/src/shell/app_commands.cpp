/*
 * Builds the command table by passing one empty table through a row of register functions and
 * returning it by value. Order matters only where two of them use the same name, since
 * CommandTable::add lets the later registration replace the earlier one.
 */
#include "shell/app_commands.hpp"

#include "documents/carried_originals.hpp"
#include "documents/file_sessions.hpp"
#include "documents/pending_open.hpp"
#include "documents/relinking/photo_folder.hpp"
#include "intake/editing/edit_commands.hpp"
#include "intake/files/file_commands.hpp"
#include "intake/files/pick_photos.hpp"
#include "output/compositor/print_commands.hpp"
#include "output/export_commands.hpp"
#include "output/pdf_save_command.hpp"
#include "output/export_rendition_command.hpp"
#include "output/lab_profile_command.hpp"
#include "output/print_jpeg_command.hpp"
#include "output/proof/proof_commands.hpp"
#include "shell/opener_command.hpp"
#include "styling/styling_commands.hpp"
#ifdef ALBORA_HAVE_RENDITION_COMMANDS
#include "intake/original_pixels_command.hpp"
#include "intake/photo_facts_command.hpp"
#include "intake/rendition_commands.hpp"
#endif

namespace albora {

CommandTable build_app_command_table() {
  CommandTable table;
  register_opener_commands(table);
  register_file_session_commands(table);
  register_carried_original_commands(table);
  register_pending_open_command(table);
  register_file_commands(table);
  register_pick_photos_command(table);
  register_export_commands(table);
  register_pdf_save_command(table);
  register_print_jpeg_command(table);
  register_print_commands(table);
  register_lab_profile_command(table);
  register_export_rendition_command(table);
  register_photo_folder_commands(table);
  register_edit_commands(table);
  // The session is made during the build, so each table built gets the result of its own call.
  register_proof_commands(table, make_desktop_proof_session());
  register_styling_commands(table);
#ifdef ALBORA_HAVE_RENDITION_COMMANDS
  // Without the macro, names that only these three functions add stay out of the table, and
  // calling one is answered with the "not found" error text.
  register_rendition_commands(table);
  register_photo_facts_command(table);
  register_original_pixels_command(table);
#endif
  return table;
}

}  // namespace albora

// Uploaded cover fonts made printable by the native half: the printed title is drawn natively
// from font files, and an uploaded font lives only in the album, so before a cover is printed
// its data address is handed over once. The native half checks the bytes, keeps them in its own
// print font set and answers with the content alias the page draws the font under.
import type { CustomFont } from '../documents/albumTypes';
import { hasNative, invoke } from '../shell/bridge';
import { uploadedFontAlias } from './coverFontPresets';

const registered = new Map<string, Promise<void>>();

/**
 * Registers the cover's uploaded font for printing; nothing for an installed or missing font or
 * without the native half. Rejects with the native half's reason when the font is refused, so
 * an export can say so instead of printing the title in another face.
 */
export function registerPrintFont(font: CustomFont | null | undefined): Promise<void> {
  if (!hasNative() || !font?.data || !/^data:/i.test(font.data)) return Promise.resolve();
  const data = font.data;
  const alias = uploadedFontAlias(data);
  let pending = registered.get(alias);
  if (!pending) {
    pending = invoke<{ family?: unknown }>('register_print_font', new TextEncoder().encode(data)).then((reply) => {
      if (reply?.family !== alias) throw new Error('the font was registered under another name');
    });
    // A refusal is not kept: a later export asks again (and reports again).
    pending.catch(() => registered.delete(alias));
    registered.set(alias, pending);
  }
  return pending;
}

// Texts of saving and opening project files.
import type { PhotoRecord } from '../albumTypes';

const NAMED_AT_MOST = 8;

/** The status after a save; a portable file that lacks originals is no plain success. */
export function savedStatus(light: boolean, missing: number): { message: string; type: 'success' | 'error' } {
  if (light) return { message: 'Project saved (light)', type: 'success' };
  if (missing === 0) return { message: 'Project saved with photos', type: 'success' };
  return { message: `Project saved with photos, ${missing} original${missing === 1 ? '' : 's'} missing`, type: 'error' };
}

/** Asked before a light save when some originals exist only inside the album. */
export function lightSaveQuestion(photos: readonly PhotoRecord[]): string {
  const names = photos.slice(0, NAMED_AT_MOST).map((photo) => photo.name || photo.id);
  const more = photos.length - names.length;
  const listed = more > 0 ? `${names.join(', ')} and ${more} more` : names.join(', ');
  const these = photos.length === 1 ? 'This photo has no file on disk' : 'These photos have no file on disk';
  return `${these}, so a light file brings ${photos.length === 1 ? 'it' : 'them'} back as previews only: ${listed}. Save anyway?`;
}

export function saveErrorStatus(error: unknown): string {
  return `Could not save file: ${error instanceof Error ? error.message : String(error)}`;
}

/** The album takes the chosen file's name, when it is one and differs. */
export function renamedAlbum(currentName: string, reply: unknown): string | null {
  if (typeof reply !== 'string') return null;
  const trimmed = reply.trim();
  return trimmed && trimmed !== currentName ? trimmed : null;
}

/** Shown when a project save is asked for while another is under way. */
export const SAVE_UNDER_WAY = 'A project file is being saved: wait for it to finish';
/** Shown when the user cancelled a save; the file chosen is as it was. */
export const SAVE_CANCELLED = 'Save cancelled: the file was not changed';

/** A byte count for people: "812 KB", "12.4 MB", "240 MB", "1.25 GB" (decimal units). */
export function byteCount(bytes: number): string {
  if (bytes < 1e6) return `${Math.round(bytes / 1e3)} KB`;
  if (bytes < 1e9) {
    const mb = bytes / 1e6;
    return `${mb < 100 ? mb.toFixed(1) : Math.round(mb)} MB`;
  }
  return `${(bytes / 1e9).toFixed(2)} GB`;
}

/** The progress line of a save: "120 MB of 1.25 GB". */
export function saveProgressText(written: number, total: number): string {
  return `${byteCount(written)} of ${byteCount(total)}`;
}

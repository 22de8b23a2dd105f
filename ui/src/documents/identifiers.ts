// Identifiers of projects, photos, spreads and frames.
import type { PageKey } from './albumTypes';

/** The digits after the point of a random fraction in base 36; never empty. */
function randomBase36(maxLength: number): string {
  for (;;) {
    const digits = Math.random().toString(36).slice(2, 2 + maxLength);
    if (digits) return digits;
  }
}

/** Session-store key of an album: "proj_" + creation time in base 36 + "_" + random. */
export function newProjectKey(now: number = Date.now()): string {
  return `proj_${now.toString(36)}_${randomBase36(6)}`;
}

export function newPhotoId(): string {
  return randomBase36(9);
}

export function newSpreadId(): string {
  return randomBase36(9);
}

/** Frame made on a page: "l-" or "r-" and a random fraction in decimal. */
export function newFrameId(page: PageKey): string {
  return `${page === 'left' ? 'l' : 'r'}-${Math.random()}`;
}

/** Frame made by a one-page re-layout. */
export function newSlotFrameId(): string {
  return `slot-${randomBase36(11)}`;
}

/** A frame moving to the other page takes that page's prefix; other ids stay as they are. */
export function frameIdForPage(id: string, page: PageKey): string {
  if (id.startsWith('l-') || id.startsWith('r-')) return `${page === 'left' ? 'l' : 'r'}-${id.slice(2)}`;
  return id;
}

// "Duplicate as Size…": a new album made from the open one at another size. The open album is
// not changed; the copy gets a name that says its size ("Smith Wedding — 8 × 8 in").
import type { AlbumDocument } from '../albumTypes';
import { sizeLabel } from '../albumSize';
import { resizedDocument, type SizeChoice } from '../../layout/resize/changeAlbumSize';

export const DUPLICATE_AS_SIZE_LABEL = 'Duplicate as Size…';

/** The copy's name: the album's name and the new page size; numbered when that name is taken. */
export function duplicateName(name: string, choice: SizeChoice, taken: readonly string[]): string {
  const base = `${name.trim()} — ${sizeLabel(choice.size, choice.unit)}`;
  const used = new Set(taken.map((entry) => entry.trim().toLowerCase()));
  if (!used.has(base.toLowerCase())) return base;
  for (let n = 2; ; n++) {
    const numbered = `${base} (${n})`;
    if (!used.has(numbered.toLowerCase())) return numbered;
  }
}

/** The copy: the same photos, spreads re-fitted to the size, the settings with the new size and name. */
export function duplicateAsSize(document: AlbumDocument, choice: SizeChoice, takenNames: readonly string[]): AlbumDocument {
  const resized = resizedDocument(document, choice);
  return { ...resized, settings: { ...resized.settings, name: duplicateName(document.settings.name, choice, takenNames) } };
}

// "Change Album Size…": the album re-fitted to another page size, the size and its display
// unit written with the re-fitted spreads as one undo step.
import type { AlbumDocument, AlbumSettings } from '../../documents/albumTypes';
import { defineOperation } from '../../editor/operation';
import { parseSize } from '../size';
import { refitAlbum } from './albumRefit';

export type SizeChoice = Pick<AlbumSettings, 'size' | 'unit' | 'presetFamily'>;

export const CHANGE_ALBUM_SIZE_LABEL = 'Change Album Size…';

/** Sizes that read as the same page count as no change. */
export function sameSize(a: string, b: string): boolean {
  const p = parseSize(a);
  const q = parseSize(b);
  return Math.abs(p.width - q.width) < 1e-6 && Math.abs(p.height - q.height) < 1e-6;
}

/** The album at another size: settings and spreads together. */
export function resizedDocument(document: AlbumDocument, choice: SizeChoice): AlbumDocument {
  const { spreads } = refitAlbum(document, choice.size);
  return { ...document, settings: { ...document.settings, ...choice }, spreads };
}

export const changeAlbumSize = defineOperation<SizeChoice>({
  name: 'changeAlbumSize',
  label: CHANGE_ALBUM_SIZE_LABEL,
  history: 'step',
  enabled: (_document, _context, choice) => !!choice,
  perform(document, _context, choice) {
    if (sameSize(document.settings.size, choice.size) && document.settings.unit === choice.unit) return null;
    const next = resizedDocument(document, choice);
    return { spreads: next.spreads, settings: { size: choice.size, unit: choice.unit, presetFamily: choice.presetFamily } };
  },
});

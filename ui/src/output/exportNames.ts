// Which spreads an export writes, under which file names, and the texts the run shows.
import { isCoverSpread } from '../documents/albumTypes';

export type ExportFormat = 'jpeg' | 'png' | 'pdf';
export type ExportScope = 'all' | 'current';

/** Print resolution, and the lightweight resolution of proofs. */
export const PRINT_DPI = 300;
export const PROOF_DPI = 100;
export type ExportDpi = typeof PRINT_DPI | typeof PROOF_DPI;

export interface ExportedSpread<S> {
  spread: S;
  /** Position in the album's spread list, counting from 0 (a cover is at 0). */
  index: number;
}

/** Every spread with its position, or only the active one (keeping its position). */
export function exportedSpreads<S>(spreads: readonly S[], scope: ExportScope, activeIndex: number): ExportedSpread<S>[] {
  if (scope === 'current') {
    const spread = spreads[activeIndex];
    return spread === undefined ? [] : [{ spread, index: activeIndex }];
  }
  return spreads.map((spread, index) => ({ spread, index }));
}

/** "cover.jpg", or "spread_" + position + 1: the same name in a full and a single export. */
export function exportFileName(spread: { isCover?: unknown }, index: number, format: 'jpeg' | 'png'): string {
  const extension = format === 'png' ? 'png' : 'jpg';
  return `${isCoverSpread(spread) ? 'cover' : `spread_${index + 1}`}.${extension}`;
}

/** The PDF's proposed name: the album's name, or "album" without one. */
export function pdfFileName(albumName: string | null | undefined): string {
  const name = (albumName ?? '').trim();
  return `${name || 'album'}.pdf`;
}

const pagesText = (count: number): string => `${count} ${count === 1 ? 'page' : 'pages'}`;

/** Files below print resolution say so: a proof-quality file must not pass for a print file. */
function resolutionNote(dpi: number): string {
  return dpi >= PRINT_DPI ? '' : ` at ${dpi} DPI (proof quality)`;
}

export function exportSuccessMessage(scope: ExportScope, count: number, dpi: number): string {
  return (scope === 'current' ? 'Exported current page' : `Exported ${pagesText(count)}`) + resolutionNote(dpi);
}

export function pdfSuccessMessage(pages: number, dpi: number): string {
  return `Exported PDF (${pagesText(pages)})` + resolutionNote(dpi);
}

export function conflictPromptText(count: number): string {
  const one = count === 1;
  return (
    `${count} ${one ? 'file' : 'files'} with the same name ${one ? 'is' : 'are'} already in that folder. ` +
    'Replace them, or keep both?'
  );
}

/** Bar fill of the progress window in whole percent. */
export function progressPercent(current: number, total: number): number {
  return total > 0 ? Math.round((current / total) * 100) : 0;
}

const photosText = (count: number): string => `${count} ${count === 1 ? 'photo' : 'photos'}`;

/**
 * The note added to the end message when photos printed from their previews or from nothing:
 * "Exported 12 pages — 2 photos printed from previews at low resolution".
 */
export function photoSourceNote(fromPreviews: number, missing: number): string {
  const parts: string[] = [];
  if (fromPreviews > 0) parts.push(`${photosText(fromPreviews)} printed from previews at low resolution`);
  if (missing > 0) parts.push(`${photosText(missing)} missing`);
  return parts.length ? ` — ${parts.join(', ')}` : '';
}

/** The export dialog's note before a run: how many photos will print from their previews. */
export function previewPrintNote(count: number): string {
  return `${photosText(count)} will print from ${count === 1 ? 'its preview' : 'their previews'} at low resolution`;
}

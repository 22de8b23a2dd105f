// What one export writes, piece by piece: whole spreads, or each inner spread cut at the crease
// into its two pages ("page_2.jpg", "page_3.jpg", … left then right); the cover always stays
// one piece. Pure: names and page sizes only.
import type { Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { albumBleed } from '../layout/bleed';
import { parseSize } from '../layout';
import { exportFileName, type ExportedSpread } from './exportNames';
import { albumPageSizeInPoints } from './pdfWriter';
import type { SpreadWindow } from './printPlan';

/** Whole spreads (as designed) or single pages (as some labs print them). */
export type ExportLayout = 'spreads' | 'pages';

export interface PrintPiece {
  spread: Spread;
  /** Position of the spread in the album, from 0. */
  index: number;
  /** The whole spread, or one of its pages. */
  window: SpreadWindow;
  /** The page's number counted through the album (the first inner spread holds 2 and 3); null for a spread. */
  page: number | null;
}

/**
 * The pieces of `list` (spreads of `spreads`, with their positions) in `layout`. Pages are
 * numbered through the whole album, so a single spread's pages keep the numbers they have in
 * a full export.
 */
export function printPieces(spreads: readonly Spread[], list: readonly ExportedSpread<Spread>[], layout: ExportLayout): PrintPiece[] {
  if (layout === 'spreads') return list.map(({ spread, index }) => ({ spread, index, window: 'spread', page: null }));
  const pieces: PrintPiece[] = [];
  for (const { spread, index } of list) {
    if (isCoverSpread(spread)) {
      pieces.push({ spread, index, window: 'spread', page: null });
      continue;
    }
    const ordinal = spreads.slice(0, index + 1).filter((s) => !isCoverSpread(s)).length;
    pieces.push({ spread, index, window: 'left', page: 2 * ordinal }, { spread, index, window: 'right', page: 2 * ordinal + 1 });
  }
  return pieces;
}

/** The file a piece is written to: "page_4.jpg", or the spread's own name. */
export function pieceFileName(piece: PrintPiece, format: 'jpeg' | 'png'): string {
  if (piece.page === null) return exportFileName(piece.spread, piece.index, format);
  return `page_${piece.page}.${format === 'png' ? 'png' : 'jpg'}`;
}

/** A PDF page's trim box and bleed in points. */
export interface PiecePoints {
  wPts: number;
  hPts: number;
  bleedPts: number;
}

export function piecePoints(settings: { size?: string; bleed?: unknown }, piece: PrintPiece): PiecePoints {
  const bleedPts = albumBleed(settings) * 72;
  if (piece.window === 'spread') return { ...albumPageSizeInPoints(settings, piece.spread), bleedPts };
  const { width, height } = parseSize(settings.size);
  return { wPts: width * 72, hPts: height * 72, bleedPts };
}

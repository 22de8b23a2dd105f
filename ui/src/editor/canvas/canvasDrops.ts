// What a drop on the canvas asks for, from where it lands and what it carries: a frame's grip
// swaps photos with another frame or moves its frame to a page, pool cards fill a frame or join
// the spread's arrangement, and desktop files are imported first, then placed like pool photos.
import type { InnerSpread, PageKey, PhotoRecord } from '../../documents/albumTypes';
import type { FrameRef } from './viewGeometry';

/** Payload type of a frame grip's drag. */
export const SLOT_PAYLOAD = 'application/x-album-slot';

/** Where a drop lands: on a frame, or on a page between frames. */
export type DropSpot = { kind: 'frame'; ref: FrameRef } | { kind: 'page'; page: PageKey };

/** A grip's payload names its frame by page and position. */
export function slotPayload(spread: InnerSpread, ref: FrameRef): string {
  return JSON.stringify({ pageKey: ref.page, slotIndex: spread[ref.page].findIndex((frame) => frame.id === ref.id) });
}

/** The frame a grip's payload names, if it is still on the spread; null for anything else. */
export function slotFrom(spread: InnerSpread, payload: string): FrameRef | null {
  try {
    const parsed = JSON.parse(payload) as { pageKey?: unknown; slotIndex?: unknown };
    if ((parsed.pageKey !== 'left' && parsed.pageKey !== 'right') || !Number.isInteger(parsed.slotIndex)) return null;
    const frame = spread[parsed.pageKey][parsed.slotIndex as number];
    return frame ? { page: parsed.pageKey, id: frame.id } : null;
  } catch {
    return null;
  }
}

/** What a drag brings to the drop. */
export interface DropCarried {
  /** The frame whose grip is dragged. */
  from: FrameRef | null;
  /** How many file objects a drag of desktop files holds (none without the native capture); null: no files. */
  files: number | null;
  poolSelection: readonly PhotoRecord[];
  /** The album photo the drag names (a pool card's). */
  named: PhotoRecord | undefined;
}

export type DropAction =
  | { kind: 'none' }
  | { kind: 'importFiles'; frame: FrameRef | null }
  | { kind: 'swap'; from: FrameRef; to: FrameRef }
  | { kind: 'frameToPage'; from: FrameRef; page: PageKey }
  | { kind: 'fillFrame'; frame: FrameRef; photo: PhotoRecord }
  | { kind: 'arrangeSelection' };

export function dropAction(spot: DropSpot, carried: DropCarried): DropAction {
  const { from, files, poolSelection } = carried;
  if (!from && files !== null) {
    return files === 0 ? { kind: 'none' } : { kind: 'importFiles', frame: spot.kind === 'frame' ? spot.ref : null };
  }
  if (spot.kind === 'frame') {
    if (from) return { kind: 'swap', from, to: spot.ref };
    if (poolSelection.length > 1) return { kind: 'arrangeSelection' };
    const photo = carried.named ?? poolSelection[0];
    return photo ? { kind: 'fillFrame', frame: spot.ref, photo } : { kind: 'none' };
  }
  if (from) return { kind: 'frameToPage', from, page: spot.page };
  return poolSelection.length > 0 ? { kind: 'arrangeSelection' } : { kind: 'none' };
}

/** Imported desktop photos: one dropped onto a frame fills it, several (or any onto a page) join the arrangement. */
export function droppedPhotosGo(frame: FrameRef | null, count: number): 'frame' | 'arrange' | null {
  if (count === 0) return null;
  return frame && count === 1 ? 'frame' : 'arrange';
}

// Writing a gesture's rectangles into the spread: a frame whose centre ended beyond the crease
// belongs to the other page, takes its id prefix and joins the end of that page's list.
import type { PhotosById } from '../../documents/photoTable';
import type { Frame, InnerSpread, PageKey } from '../../documents/albumTypes';
import { frameIdForPage } from '../../documents/identifiers';
import { round1 } from '../../layout/numbers';
import { withRect, type Rect } from './frameGestures';

/**
 * The spread with the changed frames (keyed by id, in the order they took part) put in place.
 * Frames that are gone are skipped; with nothing left to change the spread itself is returned.
 */
export function releaseFrames(
  spread: InnerSpread,
  changes: readonly { page: PageKey; id: string; rect: Rect }[],
  pageHeight: number,
  photos: PhotosById,
): InnerSpread {
  const stay: Record<PageKey, Map<string, Frame>> = { left: new Map(), right: new Map() };
  const arriving: Record<PageKey, Frame[]> = { left: [], right: [] };
  const leaving = new Set<string>();
  let changed = false;
  for (const { page, id, rect } of changes) {
    const frame = (spread[page] ?? []).find((candidate) => candidate.id === id);
    if (!frame) continue;
    changed = true;
    let next = withRect(frame, rect, pageHeight, photos);
    if (page === 'left' && next.x > 100 - next.w / 2) {
      next = { ...next, id: frameIdForPage(id, 'right'), x: round1(next.x - 100) };
      arriving.right.push(next);
      leaving.add(id);
    } else if (page === 'right' && next.x + next.w / 2 < 0) {
      next = { ...next, id: frameIdForPage(id, 'left'), x: round1(next.x + 100) };
      arriving.left.push(next);
      leaving.add(id);
    } else {
      stay[page].set(id, next);
    }
  }
  if (!changed) return spread;
  const page = (key: PageKey): Frame[] => [
    ...(spread[key] ?? []).filter((frame) => !leaving.has(frame.id)).map((frame) => stay[key].get(frame.id) ?? frame),
    ...arriving[key],
  ];
  return { ...spread, left: page('left'), right: page('right') };
}

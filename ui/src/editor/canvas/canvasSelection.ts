// The frame selection: ordered references (the last is the current frame), kept to frames that exist.
import type { Frame, InnerSpread } from '../../documents/albumTypes';
import { frameIdForPage } from '../../documents/identifiers';
import type { FrameRef } from './viewGeometry';

export const sameRef = (a: FrameRef, b: FrameRef): boolean => a.page === b.page && a.id === b.id;

export function frameOf(spread: InnerSpread, ref: FrameRef): Frame | undefined {
  return (spread[ref.page] ?? []).find((frame) => frame.id === ref.id);
}

/** The selection without entries whose frame is gone; the same list when nothing went. */
export function existingSelection(spread: InnerSpread, selection: readonly FrameRef[]): readonly FrameRef[] {
  const kept = selection.filter((ref) => frameOf(spread, ref));
  return kept.length === selection.length ? selection : kept;
}

export function toggled(selection: readonly FrameRef[], ref: FrameRef): FrameRef[] {
  return selection.some((entry) => sameRef(entry, ref)) ? selection.filter((entry) => !sameRef(entry, ref)) : [...selection, ref];
}

export function allFrames(spread: InnerSpread): FrameRef[] {
  return [...spread.left.map((frame) => ({ page: 'left' as const, id: frame.id })), ...spread.right.map((frame) => ({ page: 'right' as const, id: frame.id }))];
}

/** Photo numbers: frames with photos counted from 1, left page then right. */
export function photoNumbers(spread: InnerSpread): Map<string, number> {
  const numbers = new Map<string, number>();
  let next = 1;
  for (const page of ['left', 'right'] as const) {
    for (const frame of spread[page]) if (frame.imageId) numbers.set(`${page}:${frame.id}`, next++);
  }
  return numbers;
}

/** The selection after frames may have crossed the crease: a gone entry follows its frame to the other page. */
export function followCrossing(spread: InnerSpread, selection: readonly FrameRef[]): FrameRef[] {
  return selection.flatMap((ref) => {
    if (frameOf(spread, ref)) return [ref];
    const page = ref.page === 'left' ? 'right' : 'left';
    const moved = { page, id: frameIdForPage(ref.id, page) } as FrameRef;
    return frameOf(spread, moved) ? [moved] : [];
  });
}

/**
 * The frame whose action bar shows for the hovered frame: an empty frame's at once, a frame with
 * a photo's only while it is the one selected frame (a press on it pans the photo).
 */
export function actionBarFrame(spread: InnerSpread, hover: FrameRef | null, single: FrameRef | null): { ref: FrameRef; frame: Frame } | null {
  const frame = hover ? frameOf(spread, hover) : undefined;
  if (!hover || !frame) return null;
  return !frame.imageId || (single && sameRef(single, hover)) ? { ref: hover, frame } : null;
}

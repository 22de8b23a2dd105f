// Moving, resizing and group-resizing frames: from the rectangles at the press and the pointer's
// movement (already in percent) to the rectangles now. Nothing here writes the document; the
// canvas shows the result live and writes it once on release (frameRelease.ts).
import { photoOf, type PhotosById } from '../../documents/photoTable';
import type { Frame, InnerSpread, PageKey } from '../../documents/albumTypes';
import { frameCrop } from '../../layout/photoFit';
import { clamp, round1 } from '../../layout/numbers';
import { snapRectangle, snapTargets, snapValue, type Guide, type SnapTargets, type Spacing } from './snapping';

export type Handle = 'nw' | 'n' | 'ne' | 'e' | 'se' | 's' | 'sw' | 'w';
export const HANDLES: readonly Handle[] = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'];

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** A frame taking part in a gesture, with its rectangle at the press. */
export interface Participant {
  page: PageKey;
  id: string;
  start: Rect;
}

/** Minimum frame size of a single resize, in percent. */
export const MIN_FRAME_SIZE = 8;
/** Minimum group box size, in percent of the spread width and the page height. */
export const MIN_GROUP_SIZE = 6;

export function findFrame(spread: InnerSpread, page: PageKey, id: string): Frame | undefined {
  return (spread[page] ?? []).find((frame) => frame.id === id);
}

export function participants(spread: InnerSpread, refs: readonly { page: PageKey; id: string }[]): Participant[] {
  const out: Participant[] = [];
  for (const { page, id } of refs) {
    const frame = findFrame(spread, page, id);
    if (frame) out.push({ page, id, start: { x: frame.x, y: frame.y, w: frame.w, h: frame.h } });
  }
  return out;
}

// ---- Move ----

export interface MoveLimits {
  minX: number;
  maxX: number;
  minY: number;
  maxY: number;
}

/**
 * Shift limits keeping every moving frame inside the spread's outer margins. Zero movement is
 * always admitted, so a frame already outside the margins (a full-page frame) does not jump.
 */
export function moveLimits(moving: readonly Participant[], spacing: Spacing): MoveLimits {
  let minX = -Infinity;
  let maxX = Infinity;
  let minY = -Infinity;
  let maxY = Infinity;
  for (const { page, start } of moving) {
    const left = page === 'left';
    minX = Math.max(minX, (left ? spacing.mX : spacing.mX - 100) - start.x);
    maxX = Math.min(maxX, (left ? 200 - spacing.mX : 100 - spacing.mX) - start.w - start.x);
    minY = Math.max(minY, spacing.mY - start.y);
    maxY = Math.min(maxY, 100 - spacing.mY - (start.y + start.h));
  }
  return { minX: Math.min(0, minX), maxX: Math.max(0, maxX), minY: Math.min(0, minY), maxY: Math.max(0, maxY) };
}

export interface MoveResult {
  rects: Map<string, Rect>;
  guides: Guide[];
}

/** Moves every participant by the (clamped, snapped) shift of the lead frame. */
export function moveFrames(
  moving: readonly Participant[],
  lead: Participant,
  limits: MoveLimits,
  targets: SnapTargets,
  dxIn: number,
  dyIn: number,
): MoveResult {
  let dx = clamp(dxIn, limits.minX, limits.maxX);
  let dy = clamp(dyIn, limits.minY, limits.maxY);
  const snap = snapRectangle({ ...lead.start, x: lead.start.x + dx, y: lead.start.y + dy }, targets);
  dx = clamp(dx + snap.dx, limits.minX, limits.maxX);
  dy = clamp(dy + snap.dy, limits.minY, limits.maxY);
  const rects = new Map<string, Rect>();
  for (const { id, start } of moving) rects.set(id, { ...start, x: round1(start.x + dx), y: round1(start.y + dy) });
  return { rects, guides: snap.guides };
}

// ---- Single resize ----

/**
 * One frame resized by a handle. Only the edges the handle moves are limited, and an edge
 * already beyond a limit at the press may stay where it was.
 */
export function resizeFrame(
  participant: Participant,
  handle: Handle,
  spacing: Spacing,
  targets: SnapTargets,
  dx: number,
  dy: number,
): { rect: Rect; guides: Guide[] } {
  const { page, start } = participant;
  const guides: Guide[] = [];
  let L = start.x;
  let R = start.x + start.w;
  let T = start.y;
  let B = start.y + start.h;
  const snapped = (value: number, axis: 'x' | 'y'): number => {
    const target = snapValue(value, axis === 'x' ? targets.horizontal : targets.vertical);
    if (target === null) return value;
    guides.push({ axis, at: target });
    return target;
  };
  const left = page === 'left';
  const minL = Math.min(start.x, left ? spacing.mX : spacing.mX - 100);
  const maxR = Math.max(start.x + start.w, left ? 200 - spacing.mX : 100 - spacing.mX);
  const minT = Math.min(start.y, spacing.mY);
  const maxB = Math.max(start.y + start.h, 100 - spacing.mY);
  if (handle.includes('e')) R = Math.min(maxR, snapped(R + dx, 'x'));
  if (handle.includes('w')) L = Math.max(minL, snapped(L + dx, 'x'));
  if (handle.includes('s')) B = Math.min(maxB, snapped(B + dy, 'y'));
  if (handle.includes('n')) T = Math.max(minT, snapped(T + dy, 'y'));
  if (R - L < MIN_FRAME_SIZE) {
    if (handle.includes('w')) L = R - MIN_FRAME_SIZE;
    else R = L + MIN_FRAME_SIZE;
  }
  if (B - T < MIN_FRAME_SIZE) {
    if (handle.includes('n')) T = B - MIN_FRAME_SIZE;
    else B = T + MIN_FRAME_SIZE;
  }
  return { rect: { x: round1(L), y: round1(T), w: round1(R - L), h: round1(B - T) }, guides };
}

/** A frame with a new rectangle and its crop re-clamped for the new size. */
export function withRect(frame: Frame, rect: Rect, pageHeight: number, photos: PhotosById): Frame {
  const next = { ...frame, ...rect };
  const photo = photoOf(photos, frame.imageId);
  return photo ? { ...next, crop: frameCrop(next, pageHeight, photo.aspectRatio) } : next;
}

// ---- Group resize ----

/** Spread percent (0…100 across both pages) of a page rectangle. */
export function toSpreadPercent(page: PageKey, rect: Rect): Rect {
  return { x: (page === 'left' ? 0 : 50) + rect.x / 2, y: rect.y, w: rect.w / 2, h: rect.h };
}

export function groupBox(members: readonly Participant[]): Rect {
  let L = Infinity;
  let T = Infinity;
  let R = -Infinity;
  let B = -Infinity;
  for (const { page, start } of members) {
    const r = toSpreadPercent(page, start);
    L = Math.min(L, r.x);
    T = Math.min(T, r.y);
    R = Math.max(R, r.x + r.w);
    B = Math.max(B, r.y + r.h);
  }
  return { x: L, y: T, w: R - L, h: B - T };
}

/** Group box targets in spread percent (no centres). */
export function groupTargets(spread: InnerSpread, skip: ReadonlySet<string>, spacing: Spacing): SnapTargets {
  const m = spacing.mX / 2;
  const horizontal = [0, 50, 100, m, 50 - m, 50 + m, 100 - m];
  const vertical = [0, 50, 100, spacing.mY, 100 - spacing.mY];
  for (const page of ['left', 'right'] as const) {
    for (const frame of spread[page] ?? []) {
      if (skip.has(frame.id)) continue;
      const r = toSpreadPercent(page, frame);
      horizontal.push(r.x, r.x + r.w, r.x + r.w + spacing.gapX / 2, r.x - spacing.gapX / 2);
      vertical.push(r.y, r.y + r.h, r.y + r.h + spacing.gapY, r.y - spacing.gapY);
    }
  }
  return { horizontal, vertical };
}

interface Span {
  start: number;
  end: number;
}

/** Maps coordinates from one interval to another, keeping every gutter between frames g wide. */
export function gutterRemap(
  frames: readonly { main: Span; cross: Span }[],
  oldStart: number,
  oldEnd: number,
  newStart: number,
  newEnd: number,
  g: number,
): (c: number) => number {
  const reach = Math.max(4 * g, 3);
  const found: Span[] = [];
  for (const a of frames) {
    let best = Infinity;
    const near: Span[] = [];
    for (const b of frames) {
      if (b === a) continue;
      const overlap = Math.min(a.cross.end, b.cross.end) - Math.max(a.cross.start, b.cross.start);
      const d = b.main.start - a.main.end;
      if (!(overlap > 0.0001) || !(d > 0.0001 && d <= reach)) continue;
      if (d < best - 0.0001) {
        best = d;
        near.length = 0;
        near.push({ start: a.main.end, end: b.main.start });
      } else if (Math.abs(d - best) <= 0.0001) {
        near.push({ start: a.main.end, end: b.main.start });
        best = Math.min(best, d);
      }
    }
    found.push(...near);
  }
  found.sort((p, q) => (p.start + p.end) / 2 - (q.start + q.end) / 2);
  const tolerance = Math.max(0.2, 0.25 * g);
  const gutters: Span[] = [];
  let group: { start: number; end: number; sum: number; count: number } | null = null;
  for (const gutter of found) {
    const mid = (gutter.start + gutter.end) / 2;
    if (group && Math.abs(mid - group.sum / group.count) <= tolerance) {
      group.start = Math.min(group.start, gutter.start);
      group.end = Math.max(group.end, gutter.end);
      group.sum += mid;
      group.count += 1;
    } else {
      if (group) gutters.push({ start: group.start, end: group.end });
      group = { start: gutter.start, end: gutter.end, sum: mid, count: 1 };
    }
  }
  if (group) gutters.push({ start: group.start, end: group.end });
  const total = gutters.reduce((sum, gutter) => sum + (gutter.end - gutter.start), 0);
  const oldLen = Math.max(0.0001, oldEnd - oldStart - total);
  const newLen = Math.max(0.0001, newEnd - newStart - gutters.length * g);
  return (c) => {
    let removed = 0;
    let k = 0;
    for (const gutter of gutters) {
      if (c >= gutter.end - 0.0001) {
        removed += gutter.end - gutter.start;
        k += 1;
      } else if (gutter.start < c) {
        removed += c - gutter.start;
      }
    }
    return newStart + ((c - oldStart - removed) / oldLen) * newLen + k * g;
  };
}

export interface GroupResizeResult {
  box: Rect;
  rects: Map<string, Rect>;
  guides: Guide[];
}

/** The group box moved by a handle (spread percent), and every member remapped into it. */
export function resizeGroup(
  members: readonly Participant[],
  handle: Handle,
  spacing: Spacing,
  targets: SnapTargets,
  dx: number,
  dy: number,
): GroupResizeResult {
  const box = groupBox(members);
  const m = spacing.mX / 2;
  const guides: Guide[] = [];
  const snapped = (value: number, axis: 'x' | 'y'): number => {
    const target = snapValue(value, axis === 'x' ? targets.horizontal : targets.vertical);
    if (target === null) return value;
    guides.push({ axis, at: target });
    return target;
  };
  let L = box.x;
  let R = box.x + box.w;
  let T = box.y;
  let B = box.y + box.h;
  if (handle.includes('e')) R = Math.min(Math.max(R, 100 - m), snapped(R + dx, 'x'));
  if (handle.includes('w')) L = Math.max(Math.min(L, m), snapped(L + dx, 'x'));
  if (handle.includes('s')) B = Math.min(Math.max(B, 100 - spacing.mY), snapped(B + dy, 'y'));
  if (handle.includes('n')) T = Math.max(Math.min(T, spacing.mY), snapped(T + dy, 'y'));
  if (R - L < MIN_GROUP_SIZE) {
    if (handle.includes('w')) L = R - MIN_GROUP_SIZE;
    else R = L + MIN_GROUP_SIZE;
  }
  if (B - T < MIN_GROUP_SIZE) {
    if (handle.includes('n')) T = B - MIN_GROUP_SIZE;
    else B = T + MIN_GROUP_SIZE;
  }
  // Members in spread units: 0…200 wide, page percent high.
  const spans = members.map(({ page, start }) => {
    const x = page === 'left' ? start.x : start.x + 100;
    return { x: { start: x, end: x + start.w }, y: { start: start.y, end: start.y + start.h } };
  });
  const mapX = gutterRemap(spans.map((s) => ({ main: s.x, cross: s.y })), 2 * box.x, 2 * (box.x + box.w), 2 * L, 2 * R, spacing.gapX);
  const mapY = gutterRemap(spans.map((s) => ({ main: s.y, cross: s.x })), box.y, box.y + box.h, T, B, spacing.gapY);
  const rects = new Map<string, Rect>();
  members.forEach(({ page, id }, index) => {
    const span = spans[index];
    const left = Math.max(spacing.mX, mapX(span.x.start));
    const right = Math.min(200 - spacing.mX, mapX(span.x.end));
    const top = Math.max(spacing.mY, mapY(span.y.start));
    const bottom = Math.min(100 - spacing.mY, mapY(span.y.end));
    rects.set(id, {
      x: page === 'left' ? left : left - 100,
      y: top,
      w: Math.max(1.5, right - left),
      h: Math.max(1.5, bottom - top),
    });
  });
  return { box: { x: L, y: T, w: R - L, h: B - T }, rects, guides };
}

export { snapTargets };

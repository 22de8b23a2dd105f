import { describe, expect, it } from 'vitest';
import type { Frame, InnerSpread, PhotoRecord } from '../../documents/albumTypes';
import { CanvasGestures, type CanvasEffect, type CanvasView, type PressTarget } from './canvasGestures';
import { spacingOf } from './snapping';
import type { FrameRef } from './viewGeometry';
import { photosById } from '../../documents/photoTable';

const photo = (id: string): PhotoRecord => ({ id, name: `${id}.jpg`, aspectRatio: 1.5 }) as PhotoRecord;
const frame = (id: string, x: number, y: number, w: number, h: number, image: PhotoRecord | null = null): Frame => ({ id, x, y, w, h, imageId: image?.id ?? null, crop: { x: 0, y: 0 } });
// Two photos on the left page, an empty frame on the right; 400 × 400 pixels a page at zoom 1.
const spread: InnerSpread = {
  id: 's1',
  bgLeft: '#fff',
  bgRight: '#fff',
  left: [frame('l-a', 10, 10, 30, 30, photo('a')), frame('l-b', 50, 10, 30, 30, photo('b'))],
  right: [frame('r-c', 10, 10, 40, 40)],
};
const A: FrameRef = { page: 'left', id: 'l-a' };
const B: FrameRef = { page: 'left', id: 'l-b' };
const C: FrameRef = { page: 'right', id: 'r-c' };

const viewOf = (changes: Partial<CanvasView> = {}): CanvasView => ({
  spread,
  photos: photosById([photo('a'), photo('b')]),
  selection: [],
  poolSelection: [],
  z: 1,
  pageHeight: 400,
  spacing: spacingOf({ margin: 10, gap: 4 }, 400),
  ...changes,
});

/** Inside a frame's rectangle at zoom 1, in spread pixels (client coordinates equal them here). */
const inside = (ref: FrameRef) => {
  const f = [...spread.left, ...spread.right].find((candidate) => candidate.id === ref.id)!;
  return { x: (ref.page === 'right' ? 400 : 0) + ((f.x + f.w / 2) / 100) * 400, y: ((f.y + f.h / 2) / 100) * 400 };
};

const press = (at: { x: number; y: number }, target: PressTarget, extra: { button?: number; toggle?: boolean } = {}) => ({
  pointerId: 1,
  clientX: at.x,
  clientY: at.y,
  spreadPoint: at,
  button: extra.button ?? 0,
  toggle: extra.toggle ?? false,
  target,
  scroll: { left: 0, top: 0 },
});
const pointer = (at: { x: number; y: number }) => ({ pointerId: 1, clientX: at.x, clientY: at.y, spreadPoint: at });

/** Runs press, moves by (dx, dy) in pixels when given, and release; returns every effect. */
function drag(view: CanvasView, target: PressTarget, from: { x: number; y: number }, by?: { x: number; y: number }, extra = {}): CanvasEffect[] {
  const gestures = new CanvasGestures();
  const effects = gestures.press(press(from, target, extra), view);
  if (by) effects.push(...gestures.move(pointer({ x: from.x + by.x, y: from.y + by.y }), view));
  effects.push(...gestures.release(1, view));
  expect(gestures.active).toBe(false);
  return effects;
}

const writes = (effects: CanvasEffect[]) => effects.filter((effect) => ['putPhoto', 'setCrop', 'placeFrames', 'removeFrames'].includes(effect.kind)).map((effect) => effect.kind);
const lastSelection = (effects: CanvasEffect[]) => effects.filter((effect) => effect.kind === 'select').at(-1) as { selection: FrameRef[] } | undefined;

describe('canvas gestures', () => {
  it.each([
    ['a click on a photo frame selects it and writes nothing', { kind: 'frame', ref: A }, undefined, [], [A]],
    ['dragging a photo frame pans its photo', { kind: 'frame', ref: A }, { x: 20, y: 0 }, ['setCrop'], [A]],
    ['dragging an empty frame moves it', { kind: 'frame', ref: C }, { x: 20, y: 20 }, ['placeFrames'], [C]],
    ['a click on the page clears the selection', { kind: 'page' }, undefined, [], []],
  ] as const)('%s', (_name, target, by, expectedWrites, selected) => {
    const from = target.kind === 'frame' ? inside(target.ref) : { x: 300, y: 350 };
    const effects = drag(viewOf({ selection: [B] }), target as PressTarget, from, by);
    expect(writes(effects)).toEqual(expectedWrites);
    expect(lastSelection(effects)?.selection).toEqual(selected);
  });

  it('moves the whole group when a member of a selection of two is dragged', () => {
    const effects = drag(viewOf({ selection: [A, B] }), { kind: 'frame', ref: A }, inside(A), { x: 0, y: 40 });
    const place = effects.find((effect) => effect.kind === 'placeFrames') as Extract<CanvasEffect, { kind: 'placeFrames' }>;
    expect(place.spreadId).toBe('s1');
    expect(place.changes.map((change) => change.id)).toEqual(['l-a', 'l-b']);
    expect(place.changes.every((change) => change.rect.y === 20)).toBe(true);
  });

  it('selects what the marquee covers, and opens the picker when it covers every photo', () => {
    const effects = drag(viewOf(), { kind: 'page' }, { x: 5, y: 5 }, { x: 350, y: 200 });
    expect(lastSelection(effects)?.selection).toEqual([A, B]);
    expect(effects.find((effect) => effect.kind === 'openPicker')).toMatchObject({ request: { spreadId: 's1', photos: [photo('a'), photo('b')] } });
  });

  it('Escape ends a drag without writing, and other keys wait for the drag', () => {
    const gestures = new CanvasGestures();
    const view = viewOf();
    gestures.press(press(inside(C), { kind: 'frame', ref: C }), view);
    gestures.move(pointer({ x: inside(C).x + 30, y: inside(C).y }), view);
    expect(gestures.gestureKey({ key: 'z', code: 'KeyZ', ctrlKey: true, metaKey: false, altKey: false, shiftKey: false })).toEqual([{ kind: 'preventDefault' }]);
    expect(gestures.gestureKey({ key: 'Escape', code: 'Escape', ctrlKey: false, metaKey: false, altKey: false, shiftKey: false })?.map((effect) => effect.kind)).toContain('ended');
    expect(gestures.release(1, view)).toEqual([]);
    expect(gestures.gestureKey({ key: 'Escape', code: 'Escape', ctrlKey: false, metaKey: false, altKey: false, shiftKey: false })).toBeNull();
  });

  it('Delete removes the selected frames unless pool photos are selected', () => {
    const key = { key: 'Delete', code: 'Delete', ctrlKey: false, metaKey: false, altKey: false, shiftKey: false };
    const gestures = new CanvasGestures();
    expect(writes(gestures.canvasKey(key, viewOf({ selection: [A] })) ?? [])).toEqual(['removeFrames']);
    expect(gestures.canvasKey(key, viewOf({ selection: [A], poolSelection: [photo('p')] }))).toBeNull();
  });
});

describe('canvas gestures with pool photos selected', () => {
  const pool = [photo('p1'), photo('p2')];

  it.each([
    ['a click on an empty frame', C],
    ['a click on a photo frame', A],
  ])('%s puts the first pool photo into it and selects nothing', (_name, ref) => {
    const effects = drag(viewOf({ poolSelection: pool }), { kind: 'frame', ref }, inside(ref));
    expect(effects.filter((effect) => effect.kind === 'putPhoto')).toMatchObject([{ spreadId: 's1', frame: ref, photo: pool[0] }]);
    expect(lastSelection(effects)).toBeUndefined();
  });

  // Only a click places: each drag does what it does without a pool selection.
  it.each([
    ['dragging a photo frame pans its photo', { kind: 'frame', ref: A }, inside(A), { x: 20, y: 0 }, ['setCrop'], [A]],
    ['dragging an empty frame moves it', { kind: 'frame', ref: C }, inside(C), { x: 20, y: 20 }, ['placeFrames'], [C]],
    ['a marquee over the left page selects its frames', { kind: 'page' }, { x: 5, y: 5 }, { x: 350, y: 200 }, [], [A, B]],
  ] as const)('%s', (_name, target, from, by, expectedWrites, selected) => {
    const effects = drag(viewOf({ poolSelection: pool }), target as PressTarget, from, by);
    expect(writes(effects)).toEqual(expectedWrites);
    expect(lastSelection(effects)?.selection).toEqual(selected);
  });
});

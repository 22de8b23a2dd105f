import { describe, expect, it } from 'vitest';
import type { Frame, InnerSpread } from '../../documents/albumTypes';
import { groupBox, groupTargets, gutterRemap, moveFrames, moveLimits, participants, resizeFrame, resizeGroup, type Handle } from './frameGestures';
import { releaseFrames } from './frameRelease';
import { snapRectangle, snapTargets, snapValue, spacingOf } from './snapping';

const frame = (id: string, x: number, y: number, w: number, h: number): Frame => ({ id, x, y, w, h, imageId: null, crop: { x: 0, y: 0 } });
const spreadOf = (left: Frame[], right: Frame[] = []): InnerSpread => ({ id: 's', bgLeft: '#fff', bgRight: '#fff', left, right });
// "10x10", margin 10, gap 4: mX = mY = 2.5, gapX = gapY = 1.
const spacing = spacingOf({ margin: 10, gap: 4 }, 400);

describe('snapping', () => {
  it.each([
    ['snaps below the distance', 51.3, 50],
    ['does not snap at the distance', 51.4, 51.4],
    ['takes the closest target', 2.2, 2.5],
    ['takes the earliest on a tie', 1.25, 0],
  ])('%s', (_name, value, expected) => {
    expect(snapValue(value, [0, 2.5, 50]) ?? value).toBe(expected);
  });

  it('snaps a moved frame to one gap from its neighbour at 1.3 but not at 1.4', () => {
    const spread = spreadOf([frame('l-a', 10, 10, 30, 30), frame('l-b', 60, 60, 20, 20)]);
    const targets = snapTargets(spread, 'left', new Set(['l-b']), spacing);
    // The neighbour's gap line is at 10 + 30 + 1 = 41.
    const snapped = snapRectangle({ x: 42.3, y: 60, w: 20, h: 20 }, { ...targets, vertical: [] });
    expect(snapped.dx).toBeCloseTo(-1.3, 9);
    expect(snapped.guides).toEqual([{ axis: 'x', at: 41 }]);
    expect(snapRectangle({ x: 42.4, y: 60, w: 20, h: 20 }, { ...targets, vertical: [] }).dx).toBe(0);
  });

  it('lists the other page shifted into the frame page', () => {
    const spread = spreadOf([frame('l-a', 10, 10, 30, 30)], [frame('r-b', 20, 5, 10, 10)]);
    const targets = snapTargets(spread, 'left', new Set(['l-a']), spacing);
    expect(targets.horizontal.slice(0, 5)).toEqual([0, 50, 100, 2.5, 97.5]);
    expect(targets.horizontal.slice(5, 10)).toEqual([100, 150, 200, 102.5, 197.5]);
    expect(targets.horizontal.slice(10)).toEqual([120, 130, 125, 131, 119]);
    expect(snapTargets(spread, 'right', new Set(['r-b']), spacing).horizontal.slice(10)).toEqual([-90, -60, -75, -59, -91]);
  });
});

describe('moving frames', () => {
  it('admits zero movement for a full-page frame and clamps the outer margins', () => {
    const spread = spreadOf([frame('l-a', 0, 0, 100, 100)]);
    const moving = participants(spread, [{ page: 'left', id: 'l-a' }]);
    const limits = moveLimits(moving, spacing);
    expect(limits).toEqual({ minX: 0, maxX: 97.5, minY: 0, maxY: 0 });
    const result = moveFrames(moving, moving[0], limits, { horizontal: [], vertical: [] }, 0, 0);
    expect(result.rects.get('l-a')).toEqual({ x: 0, y: 0, w: 100, h: 100 });
  });

  it('stops at the outer margin but crosses the crease, then changes page on release', () => {
    const spread = spreadOf([frame('l-keep', 5, 5, 10, 10), frame('l-a', 40, 40, 20, 20)], [frame('r-b', 10, 10, 10, 10)]);
    const moving = participants(spread, [{ page: 'left', id: 'l-a' }]);
    const limits = moveLimits(moving, spacing);
    const none = { horizontal: [], vertical: [] };
    expect(moveFrames(moving, moving[0], limits, none, -80, 0).rects.get('l-a')!.x).toBe(2.5);
    const crossed = moveFrames(moving, moving[0], limits, none, 53.3, 0).rects.get('l-a')!;
    expect(crossed.x).toBe(93.3);
    const released = releaseFrames(spread, [{ page: 'left', id: 'l-a', rect: crossed }], 400, new Map());
    expect(released.left.map((f) => f.id)).toEqual(['l-keep']);
    expect(released.right.map((f) => [f.id.slice(0, 2), f.x])).toEqual([['r-', 10], ['r-', -6.7]]);
    expect(released.right[1].id.slice(2)).toBe('a');
  });

  it('keeps a frame whose centre stays on its page', () => {
    const spread = spreadOf([frame('l-a', 40, 40, 20, 20)]);
    const released = releaseFrames(spread, [{ page: 'left', id: 'l-a', rect: { x: 89, y: 40, w: 20, h: 20 } }], 400, new Map());
    expect(released.left.map((f) => [f.id, f.x])).toEqual([['l-a', 89]]);
    expect(releaseFrames(spread, [{ page: 'left', id: 'gone', rect: { x: 1, y: 1, w: 9, h: 9 } }], 400, new Map())).toBe(spread);
  });
});

describe('resizing one frame', () => {
  const spread = spreadOf([frame('l-a', 20, 20, 30, 30)]);
  const [part] = participants(spread, [{ page: 'left', id: 'l-a' }]);
  const none = { horizontal: [], vertical: [] };
  it.each<[Handle, number, number, { x: number; y: number; w: number; h: number }]>([
    ['w', 40, 0, { x: 42, y: 20, w: 8, h: 30 }],
    ['e', -40, 0, { x: 20, y: 20, w: 8, h: 30 }],
    ['n', 0, 40, { x: 20, y: 42, w: 30, h: 8 }],
    ['se', 10, 5, { x: 20, y: 20, w: 40, h: 35 }],
    ['nw', -30, -30, { x: 2.5, y: 2.5, w: 47.5, h: 47.5 }],
    ['e', 200, 0, { x: 20, y: 20, w: 177.5, h: 30 }],
  ])('%s by (%d, %d)', (handle, dx, dy, expected) => {
    expect(resizeFrame(part, handle, spacing, none, dx, dy).rect).toEqual(expected);
  });

  it('does not clamp an edge that does not move, nor pull back one outside the margin', () => {
    const full = participants(spreadOf([frame('l-f', 0, 0, 100, 100)]), [{ page: 'left', id: 'l-f' }])[0];
    expect(resizeFrame(full, 'e', spacing, none, -10, 0).rect).toEqual({ x: 0, y: 0, w: 90, h: 100 });
  });

  it('snaps a moving edge and shows its guide', () => {
    const result = resizeFrame(part, 'e', spacing, { horizontal: [60], vertical: [] }, 9, 0);
    expect(result.rect.w).toBe(40);
    expect(result.guides).toEqual([{ axis: 'x', at: 60 }]);
  });
});

describe('group resize', () => {
  it('keeps the gap between two side-by-side frames at twice the width', () => {
    const spread = spreadOf([frame('l-a', 10, 10, 20, 30), frame('l-b', 31, 10, 20, 30)]);
    const members = participants(spread, [{ page: 'left', id: 'l-a' }, { page: 'left', id: 'l-b' }]);
    expect(groupBox(members)).toEqual({ x: 5, y: 10, w: 20.5, h: 30 });
    // East edge moved by 20.5 spread percent: box from 10…51 to 10…92 in page percent.
    const result = resizeGroup(members, 'e', spacing, { horizontal: [], vertical: [] }, 20.5, 0);
    const a = result.rects.get('l-a')!;
    const b = result.rects.get('l-b')!;
    expect(b.x - (a.x + a.w)).toBeCloseTo(1, 9);
    expect(a.w).toBeCloseTo(40.5, 9);
    expect(b.w).toBeCloseTo(40.5, 9);
    expect(b.x + b.w).toBeCloseTo(92, 9);
  });

  it('gives a box at least 6 wide and high', () => {
    const spread = spreadOf([frame('l-a', 10, 10, 20, 30), frame('l-b', 31, 10, 20, 30)]);
    const members = participants(spread, [{ page: 'left', id: 'l-a' }, { page: 'left', id: 'l-b' }]);
    const result = resizeGroup(members, 'nw', spacing, { horizontal: [], vertical: [] }, 100, 100);
    expect(result.box.w).toBeCloseTo(6, 9);
    expect(result.box.h).toBeCloseTo(6, 9);
  });

  it('merges gutters whose midpoints lie together and maps edges outside the gutters linearly', () => {
    const frames = [
      { main: { start: 0, end: 10 }, cross: { start: 0, end: 10 } },
      { main: { start: 11, end: 20 }, cross: { start: 0, end: 10 } },
      { main: { start: 0, end: 10.1 }, cross: { start: 20, end: 30 } },
      { main: { start: 11.1, end: 20 }, cross: { start: 20, end: 30 } },
    ];
    const map = gutterRemap(frames, 0, 20, 0, 40, 1);
    // One merged gutter 10…11.1; content 18.9 → 39.
    expect(map(0)).toBe(0);
    expect(map(20)).toBeCloseTo(40, 9);
    expect(map(11.1) - map(10.1)).toBeCloseTo(1, 9);
  });

  it('targets the margins, the crease and the unselected frames in spread percent', () => {
    const spread = spreadOf([frame('l-a', 10, 10, 20, 30)], [frame('r-b', 20, 10, 20, 30)]);
    const targets = groupTargets(spread, new Set(['l-a']), spacing);
    expect(targets.horizontal).toEqual([0, 50, 100, 1.25, 48.75, 51.25, 98.75, 60, 70, 70.5, 59.5]);
  });
});

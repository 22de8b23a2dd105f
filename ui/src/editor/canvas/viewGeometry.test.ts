import { describe, expect, it } from 'vitest';
import type { Frame, InnerSpread } from '../../documents/albumTypes';
import {
  actionBarPlacement,
  fitZoom,
  framesInMarquee,
  marqueeRect,
  menuPosition,
  pannedCrop,
  scrollKeepingPoint,
  WheelSteps,
  zoomForPercent,
  zoomPercent,
} from './viewGeometry';

const frame = (id: string, x: number, y: number, w: number, h: number): Frame => ({ id, x, y, w, h, imageId: null, crop: { x: 0, y: 0 } });

describe('zoom', () => {
  it('shows 42 percent for a 10 inch page at z = 1 and keeps 10 … 300', () => {
    expect(Math.round(zoomPercent(1, 10))).toBe(42);
    expect(zoomPercent(zoomForPercent(5, 10), 10)).toBeCloseTo(10, 9);
    expect(zoomPercent(zoomForPercent(400, 10), 10)).toBeCloseTo(300, 9);
  });

  it('fits the workspace with room for the bars', () => {
    expect(fitZoom(1690, 1000, 400, 10)).toBe(2);
    expect(fitZoom(10, 10, 400, 10)).toBe(0.25);
  });

  it('keeps the spread point under the pointer', () => {
    const scroll = scrollKeepingPoint(100, 300, 45, 45, 1, 2);
    // Spread point (100 + 300 − 45) ÷ 1 = 355 lies at 355 × 2 + 45 − 300 after the zoom.
    expect(scroll).toBe(455);
    expect((scroll + 300 - 45) / 2).toBe(355);
  });

  it('adds a touchpad flood up to one step and takes a mouse notch at once', () => {
    const steps = new WheelSteps();
    expect([10, 10, 10, 10, 10, 10].map((d) => steps.add(d, 0))).toEqual([0, 0, 0, 0, -1, 0]);
    expect(steps.add(-120, 0)).toBe(1);
    expect(steps.add(3, 1)).toBe(-1);
  });
});

describe('marquee', () => {
  const spread: InnerSpread = {
    id: 's', bgLeft: '#fff', bgRight: '#fff',
    left: [frame('l-a', 10, 10, 30, 30), frame('l-b', 60, 60, 30, 30)],
    right: [frame('r-c', 10, 10, 30, 30)],
  };
  it('selects frames of both pages across the crease, strictly overlapping', () => {
    const rect = marqueeRect({ x: 150, y: 50 }, { x: 460, y: 100 }, 800, 400);
    expect(framesInMarquee(spread, rect, 1, 400).map((ref) => ref.id)).toEqual(['l-a', 'r-c']);
    // Touching the right edge of l-a (x = 160) is no overlap.
    expect(framesInMarquee(spread, marqueeRect({ x: 160, y: 50 }, { x: 200, y: 60 }, 800, 400), 1, 400)).toEqual([]);
  });
  it('keeps both corners inside the spread', () => {
    expect(marqueeRect({ x: -20, y: 10 }, { x: 900, y: 500 }, 800, 400)).toEqual({ left: 0, top: 10, width: 800, height: 390 });
  });
});

describe('placement', () => {
  it.each([
    ['inside', 100, 100, { x: 100, y: 100 }],
    ['past the right and bottom edges', 990, 790, { x: 792, y: 592 }],
    ['past the top left', 2, -5, { x: 8, y: 8 }],
  ])('puts the menu %s', (_name, x, y, expected) => {
    expect(menuPosition(x, y, 200, 200, 1000, 800)).toEqual(expected);
  });

  it.each([
    ['on the frame centre', { left: 400, top: 100, width: 200, height: 100 }, 0, 1000, false, { centreX: 500, top: 216 }],
    ['kept 132 inside the left edge', { left: 0, top: 300, width: 100, height: 100 }, 0, 1000, true, { centreX: 132, top: 254 }],
    ['centred where the workspace is too narrow', { left: 0, top: 0, width: 100, height: 100 }, 0, 200, false, { centreX: 100, top: 116 }],
  ])('places the action bar %s', (_name, rect, left, width, lower, expected) => {
    expect(actionBarPlacement(rect, left, width, lower, 30)).toEqual(expected);
  });
});

describe('panning a photo', () => {
  it('moves by the pointer over the zoom and stops at the cover limits', () => {
    // Square photo at scale 2 in a 400 × 400 frame: limits ±200.
    expect(pannedCrop({ x: 0, y: 0 }, 100, -50, 2, 400, 400, 1, 2)).toEqual({ x: 50, y: -25 });
    expect(pannedCrop({ x: 150, y: 0 }, 400, 0, 1, 400, 400, 1, 2)).toEqual({ x: 200, y: 0 });
    // Aspect equal to the frame at scale 1: nothing to pan.
    expect(pannedCrop({ x: 0, y: 0 }, 40, 40, 1, 400, 400, 1, 1)).toEqual({ x: 0, y: 0 });
  });
});

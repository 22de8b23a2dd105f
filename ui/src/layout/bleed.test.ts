import { describe, expect, it } from 'vitest';
import {
  albumBleed,
  BLEED_3MM,
  BLEED_EIGHTH_INCH,
  bleedChoiceOf,
  bleedCoverGrowth,
  bleedFromMillimetres,
  extendIntoBleed,
  MAX_BLEED,
  pagePrintSize,
  spreadPrintSize,
  touchedEdges,
  type Edges,
} from './bleed';

const edges = (names: string): Edges => ({
  left: names.includes('L'),
  top: names.includes('T'),
  right: names.includes('R'),
  bottom: names.includes('B'),
});

// One printed pixel of a 10 in page at 300 DPI, in percent of the page.
const PIXEL = 100 / 3000;

describe('the album bleed setting', () => {
  it.each([
    ['absent (an older album)', undefined, 0],
    ['3 mm', BLEED_3MM, BLEED_3MM],
    ['10 mm, the largest', MAX_BLEED, MAX_BLEED],
    ['beyond 10 mm', 0.5, 0],
    ['negative', -0.1, 0],
    ['not a number', '0.125', 0],
    ['NaN', Number.NaN, 0],
  ])('%s reads as %s', (_, value, expected) => {
    expect(albumBleed({ bleed: value })).toBe(expected);
  });

  it('names the dialog choices and takes millimetres up to 10', () => {
    expect([0, BLEED_3MM, BLEED_EIGHTH_INCH, 5 / 25.4].map(bleedChoiceOf)).toEqual(['none', '3mm', 'eighth', 'custom']);
    expect(bleedFromMillimetres(3)).toBeCloseTo(BLEED_3MM, 12);
    expect(bleedFromMillimetres(25)).toBeCloseTo(MAX_BLEED, 12);
    expect([bleedFromMillimetres(-2), bleedFromMillimetres(Number.NaN)]).toEqual([0, 0]);
  });
});

describe('frames reaching into the bleed', () => {
  it.each([
    ['a frame in the middle', 'left', { x: 20, y: 20, w: 60, h: 60 }, 'spread', ''],
    ['touching the outer side of the left page', 'left', { x: 0, y: 20, w: 50, h: 60 }, 'spread', 'L'],
    ['touching the top and the outer side of the right page', 'right', { x: 50, y: 0, w: 50, h: 50 }, 'spread', 'TR'],
    ['a full page', 'left', { x: 0, y: 0, w: 100, h: 100 }, 'spread', 'LTB'],
    ['reaching across the crease from the left page to the far edge', 'left', { x: 50, y: 0, w: 150, h: 100 }, 'spread', 'TRB'],
    ['ending at the crease: inside the spread', 'left', { x: 50, y: 20, w: 50, h: 60 }, 'spread', ''],
    ['one pixel inside the outer side', 'left', { x: PIXEL, y: 20, w: 50, h: 60 }, 'spread', ''],
    ['one pixel inside the bottom', 'right', { x: 10, y: 20, w: 50, h: 80 - PIXEL }, 'spread', ''],
    ['beyond the edge', 'right', { x: 60, y: -2, w: 45, h: 50 }, 'spread', 'TR'],
    ['ending at the crease: a page alone', 'left', { x: 50, y: 20, w: 50, h: 60 }, 'page', 'R'],
    ['starting at the crease: a page alone', 'right', { x: 0, y: 20, w: 50, h: 60 }, 'page', 'L'],
  ] as const)('%s', (_, page, frame, scope, touched) => {
    expect(touchedEdges(frame, page, scope)).toEqual(edges(touched));
  });

  it('looks at a frame across the crease from each page it lies on', () => {
    const across = { x: 80, y: 0, w: 40, h: 100 };
    expect(touchedEdges(across, 'left', 'page', 'left')).toEqual(edges('TRB'));
    expect(touchedEdges(across, 'left', 'page', 'right')).toEqual(edges('LTB'));
    // A frame wholly on the left page touches nothing of the right one.
    expect(touchedEdges({ x: 0, y: 0, w: 100, h: 100 }, 'left', 'page', 'right')).toEqual(edges(''));
  });

  it('moves touching sides out to the bleed edge, keeping sides that already reach further', () => {
    const bleed = { left: 37, top: 37, right: 38, bottom: 38 };
    expect(extendIntoBleed({ x: 0, y: 100, w: 500, h: 400 }, edges('L'), bleed, 6000, 3000)).toEqual({ x: -37, y: 100, w: 537, h: 400 });
    expect(extendIntoBleed({ x: 5500, y: 0, w: 500, h: 3000 }, edges('TRB'), bleed, 6000, 3000)).toEqual({ x: 5500, y: -37, w: 538, h: 3075 });
    expect(extendIntoBleed({ x: -60, y: 10, w: 100, h: 10 }, edges('L'), bleed, 6000, 3000)).toEqual({ x: -60, y: 10, w: 100, h: 10 });
  });
});

describe('print sizes with bleed', () => {
  it.each([
    ['10 × 10 in page, 1/8 in, 300 DPI', { size: '10x10', bleed: BLEED_EIGHTH_INCH }, 'page', 300, [3000, 3000], [3075, 3075], [37, 38]],
    ['10 × 10 in spread, 1/8 in, 300 DPI', { size: '10x10', bleed: BLEED_EIGHTH_INCH }, 'spread', 300, [6000, 3000], [6075, 3075], [37, 38]],
    ['25 × 25 cm page, 3 mm, 300 DPI', { size: '9.84252x9.84252', bleed: BLEED_3MM }, 'page', 300, [2953, 2953], [3024, 3024], [35, 36]],
    ['30 × 20 cm page, 3 mm, 100 DPI', { size: '11.811x7.87402', bleed: BLEED_3MM }, 'page', 100, [1181, 787], [1205, 811], [12, 12]],
    ['12 × 8 in page without bleed', { size: '12x8' }, 'page', 300, [3600, 2400], [3600, 2400], [0, 0]],
  ] as const)('%s', (_, settings, kind, dpi, trim, total, sides) => {
    const size = kind === 'page' ? pagePrintSize(settings, dpi) : spreadPrintSize(settings, dpi);
    expect([size.trim.w, size.trim.h]).toEqual(trim);
    expect([size.total.w, size.total.h]).toEqual(total);
    expect([size.bleed.left, size.bleed.right]).toEqual(sides);
    expect(size.bleed.left + size.trim.w + size.bleed.right).toBe(size.total.w);
    expect(size.bleed.top + size.trim.h + size.bleed.bottom).toBe(size.total.h);
  });
});

describe('a photo covering its frame in the bleed', () => {
  it.each([
    ['flush, bleed on the left and top', { cx: 50, cy: 25, width: 100, height: 50, rotation: 0 }, { x: -5, y: -5, w: 105, h: 55 }, 1.2],
    ['already covering', { cx: 50, cy: 25, width: 200, height: 80, rotation: 0 }, { x: -5, y: -5, w: 105, h: 55 }, 1],
    ['turned 90°', { cx: 25, cy: 25, width: 50, height: 50, rotation: 90 }, { x: 0, y: -10, w: 50, h: 60 }, 1.4],
  ])('%s', (_, photo, clip, growth) => {
    expect(bleedCoverGrowth(photo, clip)).toBeCloseTo(growth, 9);
  });
});

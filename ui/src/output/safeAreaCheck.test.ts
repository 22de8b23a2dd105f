import { describe, expect, it } from 'vitest';
import type { CoverSpread } from '../documents/albumTypes';
import { newCover } from '../documents/newRecords';
import { album, albumSettings, frame, photo, spread } from '../layout/albumFixtures';
import { safeAreaOf } from '../layout/safeArea';
import type { MeasureText } from './coverPlan';
import { preflightLines } from './preflight';
import { textOutsideSafeArea } from './safeAreaCheck';

// Every character 0.6 of the font size wide: enough to place the text as the print does.
const measure: MeasureText = (text, font, spacing) => {
  const size = Number(/([\d.]+)px/.exec(font)?.[1] ?? 0);
  return { width: text.length * (0.6 * size + spacing), ascent: 0.8 * size, descent: 0.2 * size };
};

describe('the safe area setting', () => {
  it.each([
    [undefined, 0.25],
    [0.125, 0.125],
    [0, 0],
    [-1, 0.25],
    [Number.NaN, 0.25],
    ['0.5', 0.25],
    [5, 0.25],
  ])('%s reads as %s in', (safeArea, inches) => {
    expect(safeAreaOf({ safeArea })).toBe(inches);
  });
});

describe('text outside the safe area', () => {
  const settings = albumSettings({ size: '10x10' });
  const logo = photo('logo', 2);
  const cover = (changes: Partial<CoverSpread> = {}): CoverSpread => ({ ...newCover(settings), id: 'cover', title: 'Anna & Ben', logoId: logo.id, ...changes });
  // A 10 × 10 in album: the cover sheet is 22.75 in across, the trims 1 in from either side.
  const x = (inches: number) => (inches / 22.75) * 100;
  const check = (coverChanges: Partial<CoverSpread>, extra: { numbers?: boolean; safeArea?: number; frames?: ReturnType<typeof frame>[] } = {}) =>
    textOutsideSafeArea(
      album([cover(coverChanges), spread('s1', (extra.frames ?? []).filter((f) => f.id.startsWith('l')), (extra.frames ?? []).filter((f) => f.id.startsWith('r')))], [logo, photo('p')], { ...settings, safeArea: extra.safeArea })
        .document,
      { numbers: extra.numbers ?? false, dpi: 300, measure },
    ).map((f) => [f.spreadId, f.page, f.item]);

  it.each([
    ['title and logo where a new cover puts them', {}, []],
    ['a title pushed to the top edge', { textPos: { x: x(17.375), y: 1 } }, [['cover', 'front', 'title']]],
    ['a title too long for the front, centred on it', { title: 'A very long title for a wedding album indeed' }, [['cover', 'front', 'title']]],
    ['a logo over the back trim', { logoPos: { x: x(1.5), y: 50 } }, [['cover', 'back', 'logo']]],
    ['a logo near the bottom, in the band', { logoPos: { x: x(6), y: 97 } }, [['cover', 'back', 'logo']]],
  ] as const)('%s', (_, changes, found) => {
    expect(check(changes)).toEqual(found);
  });

  it('follows the distance the album sets', () => {
    // The title's top about 0.3 in from the top edge: outside a half inch, inside a tenth.
    const high = { textPos: { x: x(17.375), y: 7.7 } };
    expect(check(high, { safeArea: 0.5 })).toEqual([['cover', 'front', 'title']]);
    expect(check(high, { safeArea: 0.1 })).toEqual([]);
  });

  it('holds number badges against the outer trim only when the export numbers photos', () => {
    const corner = frame('left', [0, 0, 40, 40], photo('p'));
    const inset = frame('right', [10, 10, 40, 40], photo('p'));
    const byCrease = frame('right', [0, 50, 50, 40], photo('p'));
    expect(check({}, { numbers: true, frames: [corner, inset, byCrease] })).toEqual([['s1', 'left', 'photo numbers']]);
    expect(check({}, { numbers: false, frames: [corner] })).toEqual([]);
    // A badge sits some 0.09 in from its frame's corner: inside a band of 0.05 in.
    expect(check({}, { numbers: true, safeArea: 0.05, frames: [corner] })).toEqual([]);
  });

  it('becomes pre-flight lines that go to the spread', () => {
    const doc = album([cover({ textPos: { x: x(17.375), y: 1 } }), spread('s1', [frame('left', [0, 0, 40, 40], photo('p'))])], [logo, photo('p')], settings).document;
    const lines = preflightLines(doc.spreads, [], [], textOutsideSafeArea(doc, { numbers: true, dpi: 300, measure }));
    expect(lines.map((l) => [l.text, l.spreadIndex])).toEqual([
      ['Cover, front: title outside the safe area', 0],
      ['Spread 1, left page: photo numbers outside the safe area', 1],
    ]);
  });
});

import { describe, expect, it } from 'vitest';
import type { InnerSpread } from '../documents/albumTypes';
import { newCover } from '../documents/newRecords';
import { historyUndo } from '../editor/history';
import { album, albumSettings, frame, photo, placed, run, spread } from './albumFixtures';
import { applyTemplate } from './applyTemplate';
import { applyLayoutVariation, LAYOUT_NO_LONGER_FITS_MESSAGE, SPREAD_CHANGED_MESSAGE, SPREAD_GONE_MESSAGE, type AnyVariation } from './applyVariation';
import { editorialLayouts } from './editorial';
import { setPageBackground } from './pageBackground';
import { spacingFromSettings } from './size';
import { smartLayouts } from './smartLayouts';
import { EVEN_OUT_GAPS_MESSAGE, evenOutGaps, SpacingSliders, type SpacingPort } from './spacingEdits';

const [a, b, c, d] = ['a', 'b', 'c', 'd'].map((id) => photo(id, 1.5));
const square = { size: '10x10', spacing: spacingFromSettings({ size: '10x10', margin: 10, gap: 5 }) };
const threeLandscapes = smartLayouts([a, b, c], square)[0];

const inner = (state: ReturnType<typeof album>, id: string) => state.document.spreads.find((s) => s.id === id) as InnerSpread;

describe('applyLayoutVariation', () => {
  it('writes the variation into the spread it names, as one step, leaving backgrounds and other spreads', () => {
    const target = { ...spread('s2', [frame('left', [0, 0, 100, 100], a)]), bgLeft: '#102030' };
    const other = spread('s1', [frame('left', [2.5, 2.5, 95, 95], d)]);
    const state = run(album([other, target], [a, b, c, d]), applyLayoutVariation, {
      spreadId: 's2',
      photos: [a, b, c],
      variation: threeLandscapes,
    }, { activeSpreadId: 's1' });
    const written = inner(state, 's2');
    expect(written.left.map(placed)).toEqual([['a', 2.5, 2.5, 95, 95]]);
    expect(written.right.map(placed)).toEqual([['b', 2.5, 2.5, 95, 46.875], ['c', 2.5, 50.625, 95, 46.875]]);
    expect(written.left[0].id).toMatch(/^l-/);
    expect(written.right.every((f) => f.id.startsWith('r-') && f.scale === 1 && f.crop.x === 0 && f.crop.y === 0)).toBe(true);
    expect(written.right[0]).toMatchObject({ photoIndex: 1, preserveAspect: false });
    expect(written.bgLeft).toBe('#102030');
    expect(state.document.spreads[0]).toBe(other);
    expect(historyUndo(state.history).present[1]).toBe(target);
  });

  it('takes the photo by the frame position when the index names none, and none when neither exists', () => {
    const variation: AnyVariation = {
      left: [{ x: 0, y: 0, w: 50, h: 100 }, { x: 50, y: 0, w: 50, h: 100, photoIndex: 7 }, { x: 0, y: 0, w: 1, h: 1, photoIndex: 9 }],
      right: [],
      leftCount: 3,
      rightCount: 0,
      spacingApplied: true,
    };
    const state = run(album([spread('s', [])], [a, b]), applyLayoutVariation, { spreadId: 's', photos: [a, b], variation });
    expect(inner(state, 's').left.map((f) => f.imageId ?? null)).toEqual(['a', 'b', null]);
  });

  it.each([
    ['the spread was deleted', () => album([spread('other', [])], [a, b, c]), undefined, SPREAD_GONE_MESSAGE],
    [
      'the spread changed since the request read it',
      () => album([spread('s', [frame('left', [0, 0, 100, 100], a)])], [a, b, c]),
      { kind: 'record' as const, spread: spread('s', []) },
      SPREAD_CHANGED_MESSAGE,
    ],
    [
      'a picker card whose spread now holds other photos',
      () => album([spread('s', [frame('left', [0, 0, 100, 100], d)])], [a, b, c, d]),
      { kind: 'photos' as const, ids: ['a', 'b', 'c'] },
      LAYOUT_NO_LONGER_FITS_MESSAGE,
    ],
  ])('drops a result when %s, with a message and no step', (_case, make, basis, message) => {
    const before = make();
    const after = run(before, applyLayoutVariation, { spreadId: 's', photos: [a, b, c], variation: threeLandscapes, basis });
    expect(after.document.spreads).toBe(before.document.spreads);
    expect(after.history.past).toHaveLength(0);
    expect(after.messages).toEqual([message]);
  });

  it('applies a picker card to its own spread after the user moved to another one', () => {
    const pickerSpread = spread('p', [frame('left', [2.5, 2.5, 95, 95], a)], [frame('right', [2.5, 2.5, 95, 46.9], b), frame('right', [2.5, 50.6, 95, 46.9], c)]);
    const now = spread('n', [frame('left', [0, 0, 100, 100], d)]);
    const state = run(album([pickerSpread, now], [a, b, c, d]), applyLayoutVariation, {
      spreadId: 'p',
      photos: [a, b, c],
      variation: editorialLayouts([a, b, c], square)[1],
      basis: { kind: 'photos', ids: ['a', 'b', 'c'] },
    }, { activeSpreadId: 'n' });
    expect(inner(state, 'n')).toBe(now);
    expect(inner(state, 'p').left.map((f) => f.imageId)).toEqual(['a', 'b']);
  });

  it('leaves out a photo deleted from the pool since the picker opened', () => {
    const held = spread('s', [frame('left', [2.5, 2.5, 95, 95], a)], [frame('right', [2.5, 2.5, 95, 95], c)]);
    const state = run(album([held], [a, c]), applyLayoutVariation, {
      spreadId: 's',
      photos: [a, b, c],
      variation: threeLandscapes,
      basis: { kind: 'photos', ids: ['a', 'b', 'c'] },
    });
    const written = inner(state, 's');
    expect([...written.left, ...written.right].map((f) => f.imageId)).toEqual(['a', 'c']);
  });

  it('never changes the cover', () => {
    const cover = newCover({ size: '10x10', name: 'T' });
    const state = run(album([cover], [a]), applyLayoutVariation, { spreadId: cover.id, photos: [a], variation: threeLandscapes });
    expect(state.document.spreads[0]).toBe(cover);
    expect(state.messages).toEqual([]);
  });
});

describe('applyTemplate', () => {
  it.each([
    ['Grid (4) over two photos: the first two frames hold them, two stay empty', 'grid4', [a, b], ['a', 'b', null, null]],
    ['Full Photo over three photos keeps only the first', 'full', [a, b, c], ['a']],
    ['Vertical Split (2) over an empty page gives two empty frames', 'vsplit', [], [null, null]],
  ])('%s', (_case, templateId, photos, images) => {
    const page = photos.map((p, i) => frame('right', [i * 10, 0, 10, 10], p, { crop: { x: 5, y: 5 }, scale: 2 }));
    const leftFrame = frame('left', [0, 0, 100, 100], d);
    const state = run(album([spread('s', [leftFrame], page)], [a, b, c, d]), applyTemplate, { spreadId: 's', page: 'right', templateId });
    const written = inner(state, 's');
    expect(written.right.map((f) => f.imageId ?? null)).toEqual(images);
    expect(written.right.every((f) => f.id.startsWith('r-') && f.scale === 1 && f.crop.x === 0 && f.crop.y === 0)).toBe(true);
    expect(written.left).toEqual([leftFrame]);
    expect(state.history.past).toHaveLength(1);
  });

  it('spaces the template with the album margins and gaps', () => {
    const state = run(album([spread('s', [])], []), applyTemplate, { spreadId: 's', page: 'left', templateId: 'vsplit' });
    expect(inner(state, 's').left.map(placed)).toEqual([[null, 2.5, 2.5, 46.9, 95], [null, 50.6, 2.5, 46.9, 95]]);
    expect(Object.keys(inner(state, 's').left[0]).sort()).toEqual(['crop', 'h', 'id', 'imageId', 'scale', 'w', 'x', 'y']);
  });

  it('does nothing for an unknown template or a spread that is gone', () => {
    const start = album([spread('s', [])], []);
    expect(run(start, applyTemplate, { spreadId: 's', page: 'left', templateId: 'mosaic' })).toBe(start);
    expect(run(start, applyTemplate, { spreadId: 'x', page: 'left', templateId: 'full' })).toBe(start);
  });
});

describe('Even Out Gaps', () => {
  it('restores exact gaps and margins of a page moved slightly apart by hand, as one step with its message', () => {
    const nudged = spread('s', [frame('left', [3, 2.2, 46.4, 95.4], a), frame('left', [50.8, 2.5, 46.4, 95], b)]);
    const state = run(album([nudged], [a, b]), evenOutGaps, { spreadId: 's' });
    expect(inner(state, 's').left.map(placed)).toEqual([['a', 2.5, 2.5, 46.9, 95], ['b', 50.6, 2.5, 46.9, 95]]);
    expect(state.messages).toEqual([EVEN_OUT_GAPS_MESSAGE]);
    expect(state.history.past).toHaveLength(1);
  });

  it('keeps only the photo frame of a page with one photo and two empty frames, filling the content box', () => {
    const page = [frame('left', [2.5, 2.5, 46.9, 95], a), frame('left', [50.6, 2.5, 46.9, 46.9]), frame('left', [50.6, 50.6, 46.9, 46.9])];
    const state = run(album([spread('s', page)], [a]), evenOutGaps, { spreadId: 's' });
    expect(inner(state, 's').left.map(placed)).toEqual([['a', 2.5, 2.5, 95, 95]]);
  });
});

describe('page backgrounds', () => {
  it.each([
    ['#ABCDEF', '#abcdef'],
    ['#0f0', '#00ff00'],
  ])('sets %s as %s in one step', (colour, stored) => {
    const state = run(album([spread('s', [])], []), setPageBackground, { spreadId: 's', page: 'right', colour });
    expect(inner(state, 's')).toMatchObject({ bgLeft: '#ffffff', bgRight: stored });
    expect(state.history.past).toHaveLength(1);
  });

  it.each([['the same colour', '#ffffff'], ['no colour', 'red']])('records nothing for %s', (_case, colour) => {
    const start = album([spread('s', [])], []);
    expect(run(start, setPageBackground, { spreadId: 's', page: 'left', colour })).toBe(start);
  });
});

describe('spacing sliders', () => {
  /** The application around the sliders: a document, its history and the settings outside it. */
  function harness(spreads: InnerSpread[]) {
    let state = album(spreads, [a, b, c]);
    let settings = albumSettings();
    const port: SpacingPort = {
      spreads: () => state.history.present,
      photos: () => state.document.photos,
      activeSpreadId: () => 's',
      settings: () => settings,
      updateSettings: (changes) => (settings = { ...settings, ...changes }),
      setLive: (next) => (state = { ...state, history: { ...state.history, present: next } }),
      commit: (before) => (state = { ...state, history: { past: [...state.history.past, before], present: state.history.present, future: [] } }),
      refitStep: (spreadId, at) => (state = run({ ...state, document: { ...state.document, spreads: state.history.present } }, evenOutGapsAt, { spreadId, at })),
    };
    return { sliders: new SpacingSliders(port), history: () => state.history, settings: () => settings };
  }
  // A keyboard step re-fits afresh with the new value.
  const evenOutGapsAt = {
    ...evenOutGaps,
    perform: (document: Parameters<typeof evenOutGaps.perform>[0], context: Parameters<typeof evenOutGaps.perform>[1], args: { spreadId: string; at: ReturnType<typeof albumSettings> }) =>
      evenOutGaps.perform({ ...document, settings: args.at }, context, { spreadId: args.spreadId }),
  };

  const twoUp = () => spread('s', [frame('left', [2.5, 2.5, 46.9, 95], a), frame('left', [50.6, 2.5, 46.9, 95], b)], [frame('right', [2.5, 2.5, 95, 95], c)]);

  it('makes a drag through many margin values one undo step that restores the frames but not the margin', () => {
    const start = twoUp();
    const { sliders, history, settings } = harness([start]);
    sliders.begin();
    for (const margin of [11, 14, 19, 25, 7, 0, 20]) sliders.change('margin', margin);
    sliders.end();
    expect(history().past).toHaveLength(1);
    expect(settings().margin).toBe(20);
    const left = (history().present[0] as InnerSpread).left;
    expect(left.map((f) => [f.x, f.y])).toEqual([[5, 5], [50.6, 5]]);
    expect(historyUndo(history()).present[0]).toBe(start);
    expect(settings().margin).toBe(20);
  });

  it('computes every value of a drag from the press, so going back gives the frames of the press exactly', () => {
    const start = twoUp();
    const { sliders, history } = harness([start]);
    sliders.begin();
    for (const margin of [13, 3, 24, 1, 17, 10]) sliders.change('margin', margin);
    sliders.end();
    expect((history().present[0] as InnerSpread).left.map(placed)).toEqual(start.left.map(placed));
  });

  it('makes each keyboard change its own step, and a press without a move none', () => {
    const { sliders, history, settings } = harness([twoUp()]);
    sliders.change('gap', 6);
    sliders.change('gap', 7);
    sliders.begin();
    sliders.end();
    expect(history().past).toHaveLength(2);
    expect(settings().gap).toBe(7);
    expect((history().present[0] as InnerSpread).left[1].x).toBeCloseTo(50.9, 5);
  });
});

import { describe, expect, it } from 'vitest';
import {
  clampPoolWidth,
  combinedProgress,
  columnsFromSlider,
  poolColumnsFromStored,
  poolCounts,
  poolTitle,
  poolWidthFromStored,
  progressPercent,
  selectionAfterClick,
  selectionAfterDragStart,
  sliderFromColumns,
  withRunProgress,
} from './poolRules';

const p = (id: string) => ({ id });
const ids = (list: { id: string }[]) => list.map((x) => x.id);

describe('stored pool sizes', () => {
  it.each([
    [null, 2],
    ['3', 3],
    ['4', 4],
    ['0', 2],
    ['5', 2],
    ['2.5', 2],
    ['abc', 2],
    ['', 2],
  ])('poolCols %j reads as %i columns', (stored, cols) => {
    expect(poolColumnsFromStored(stored)).toBe(cols);
  });

  it.each([
    [null, 280],
    ['450', 450],
    ['200', 200],
    ['600', 600],
    ['199', 280],
    ['601', 280],
    ['wide', 280],
  ])('poolWidth %j reads as %i pixels', (stored, width) => {
    expect(poolWidthFromStored(stored)).toBe(width);
  });

  it('clamps a resize 500 pixels past 280 to 600 and never below 200', () => {
    expect(clampPoolWidth(280 + 500)).toBe(600);
    expect(clampPoolWidth(280 - 500)).toBe(200);
  });

  it('maps the slider ends to one and four columns', () => {
    expect(columnsFromSlider(4)).toBe(1);
    expect(columnsFromSlider(1)).toBe(4);
    expect(sliderFromColumns(2)).toBe(3);
  });
});

describe('pool counts', () => {
  it('shows placed and remaining, hiding the line and shortening the title when narrow', () => {
    const photos = Array.from({ length: 10 }, (_, i) => `p${i}`);
    const usage = new Map([['p0', 1], ['p3', 2], ['p7', 1], ['other', 4]]);
    const counts = poolCounts(photos, usage);
    expect(counts).toEqual({ total: 10, placed: 3, remaining: 7 });
    expect(poolTitle(280, counts)).toEqual({ title: 'Photo Pool (10)', countsLine: '3 in spreads · 7 remaining' });
    expect(poolTitle(220, counts)).toEqual({ title: 'Pool (10)', countsLine: null });
    expect(poolTitle(280, poolCounts([], usage))).toEqual({ title: 'Photo Pool (0)', countsLine: null });
  });

  it.each([
    [{ done: 0, total: 0 }, 0],
    [{ done: 1, total: 3 }, 33],
    [{ done: 1, total: 200 }, 1],
    [{ done: 3, total: 3 }, 100],
  ])('progress %j fills %i percent', (progress, percent) => {
    expect(progressPercent(progress)).toBe(percent);
  });
});

describe('pool selection', () => {
  it('toggles photos on click', () => {
    let sel = selectionAfterClick([], p('a'), false);
    sel = selectionAfterClick(sel, p('b'), false);
    sel = selectionAfterClick(sel, p('c'), false);
    expect(ids(sel)).toEqual(['a', 'b', 'c']);
    expect(ids(selectionAfterClick(sel, p('b'), false))).toEqual(['a', 'c']);
  });

  it('keeps the second and third of three clicks while the cover is active', () => {
    let sel = selectionAfterClick([], p('a'), true);
    sel = selectionAfterClick(sel, p('b'), true);
    sel = selectionAfterClick(sel, p('c'), true);
    expect(ids(sel)).toEqual(['b', 'c']);
  });

  it.each([
    ['an unselected photo replaces the selection', ['a', 'b', 'c'], 'd', false, ['d']],
    ['a selected photo keeps the selection', ['a', 'b', 'c'], 'b', false, ['a', 'b', 'c']],
    ['the cover keeps the second selected and the dragged one', ['a', 'b', 'c'], 'd', true, ['b', 'd']],
    ['the cover with one selected replaces it', ['a'], 'd', true, ['d']],
  ])('drag start: %s', (_what, selected, dragged, cover, expected) => {
    expect(ids(selectionAfterDragStart(selected.map(p), p(dragged), cover))).toEqual(expected);
  });
});

describe('progress of import runs side by side', () => {
  it('adds up the runs going, and shows none once the last has ended', () => {
    let runs = withRunProgress(new Map(), 1, { done: 0, total: 100 });
    runs = withRunProgress(runs, 1, { done: 40, total: 100 });
    runs = withRunProgress(runs, 2, { done: 0, total: 5 });
    expect(combinedProgress(runs)).toEqual({ done: 40, total: 105 });
    // the second run ends first: the first one still shows, with its own counts only
    runs = withRunProgress(runs, 2, null);
    expect(combinedProgress(runs)).toEqual({ done: 40, total: 100 });
    runs = withRunProgress(runs, 1, null);
    expect(combinedProgress(runs)).toBeNull();
  });
});

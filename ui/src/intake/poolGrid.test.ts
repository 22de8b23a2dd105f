import { describe, expect, it } from 'vitest';
import { cardsInBand, cardRatio, poolGrid } from './poolGrid';

describe('pool grid', () => {
  it('puts photo i in column i mod C, stacking each column 10 pixels apart', () => {
    // 210 pixels in two columns: 100 each with the 10-pixel gap between them.
    const grid = poolGrid([1, 2, 0.5, 1, undefined], 2, 210);
    expect(grid.columnWidth).toBe(100);
    expect(grid.columns.map((column) => column.map((card) => card.index))).toEqual([[0, 2, 4], [1, 3]]);
    expect(grid.columns[0]).toEqual([
      { index: 0, top: 0, height: 100 },
      { index: 2, top: 110, height: 200 },
      { index: 4, top: 320, height: 100 },
    ]);
    expect(grid.columns[1]).toEqual([
      { index: 1, top: 0, height: 50 },
      { index: 3, top: 60, height: 100 },
    ]);
    expect(grid.heights).toEqual([420, 160]);
  });

  it('reads unusable ratios as 1 and survives an unmeasured width', () => {
    expect([null, 0, -2, Infinity, NaN, 1.5].map(cardRatio)).toEqual([1, 1, 1, 1, 1, 1.5]);
    const grid = poolGrid([1, 1], 3, 0);
    expect(grid.columnWidth).toBe(0);
    expect(grid.heights).toEqual([0, 0, 0]);
  });

  it('finds the cards that reach into a band, edges included', () => {
    const column = poolGrid(new Array(100).fill(1), 1, 100).columns[0]; // tops 0, 110, 220, …
    const indices = (from: number, to: number) => cardsInBand(column, from, to).map((card) => card.index);
    expect(indices(0, 50)).toEqual([0]);
    expect(indices(105, 215)).toEqual([1]); // the gaps on both sides touch no card
    expect(indices(100, 110)).toEqual([0, 1]);
    expect(indices(500, 800)).toEqual([4, 5, 6, 7]);
    expect(indices(20000, 30000)).toEqual([]);
    expect(cardsInBand([], 0, 100)).toEqual([]);
  });
});

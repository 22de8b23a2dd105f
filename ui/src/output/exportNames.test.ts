import { describe, expect, it } from 'vitest';
import {
  conflictPromptText,
  exportedSpreads,
  exportFileName,
  exportSuccessMessage,
  pdfFileName,
  pdfSuccessMessage,
  photoSourceNote,
  progressPercent,
} from './exportNames';

const cover = { id: 'c', isCover: true as const };
const inner = (id: string): { id: string; isCover?: unknown } => ({ id });
const album = [cover, inner('a'), inner('b')];

describe('exported spreads and their file names', () => {
  it('names a cover and two inner spreads by their place in the album', () => {
    const names = exportedSpreads(album, 'all', 0).map(({ spread, index }) => exportFileName(spread, index, 'jpeg'));
    expect(names).toEqual(['cover.jpg', 'spread_2.jpg', 'spread_3.jpg']);
  });

  it.each([
    [album, 2, 'png', ['spread_3.png']],
    [album, 0, 'jpeg', ['cover.jpg']],
    [[inner('a'), inner('b')], 0, 'jpeg', ['spread_1.jpg']],
    [album, 7, 'jpeg', []],
  ] as const)('the current spread keeps its full-export name (%#)', (spreads, active, format, names) => {
    const list = exportedSpreads(spreads, 'current', active);
    expect(list.map(({ spread, index }) => exportFileName(spread, index, format))).toEqual(names);
  });

  it('a spread whose isCover is anything but true is an inner spread', () => {
    expect(exportFileName({ isCover: 'yes' }, 0, 'jpeg')).toBe('spread_1.jpg');
  });

  it.each([
    ['Our Wedding', 'Our Wedding.pdf'],
    ['', 'album.pdf'],
    [null, 'album.pdf'],
  ])('the PDF of album %j is named %s', (name, file) => {
    expect(pdfFileName(name)).toBe(file);
  });
});

describe('texts of the run', () => {
  it.each([
    [1, '1 file with the same name is already in that folder. Replace them, or keep both?'],
    [3, '3 files with the same name are already in that folder. Replace them, or keep both?'],
  ])('conflict prompt for %d', (count, text) => {
    expect(conflictPromptText(count)).toBe(text);
  });

  it.each([
    ['all', 1, 300, 'Exported 1 page'],
    ['all', 2, 300, 'Exported 2 pages'],
    ['all', 3, 300, 'Exported 3 pages'],
    ['current', 1, 300, 'Exported current page'],
    ['all', 1, 100, 'Exported 1 page at 100 DPI (proof quality)'],
    ['all', 3, 100, 'Exported 3 pages at 100 DPI (proof quality)'],
    ['current', 1, 100, 'Exported current page at 100 DPI (proof quality)'],
  ] as const)('end message for %s, %d spreads at %d DPI', (scope, count, dpi, text) => {
    expect(exportSuccessMessage(scope, count, dpi)).toBe(text);
  });

  it.each([
    [1, 300, 'Exported PDF (1 page)'],
    [3, 300, 'Exported PDF (3 pages)'],
    [2, 100, 'Exported PDF (2 pages) at 100 DPI (proof quality)'],
  ])('PDF end message for %d pages at %d DPI', (pages, dpi, text) => {
    expect(pdfSuccessMessage(pages, dpi)).toBe(text);
  });

  it.each([
    [0, 0, 0],
    [1, 3, 33],
    [1, 2, 50],
    [3, 3, 100],
  ])('progress %d of %d fills %d %%', (current, total, percent) => {
    expect(progressPercent(current, total)).toBe(percent);
  });

  it.each([
    [0, 0, ''],
    [1, 0, ' — 1 photo printed from previews at low resolution'],
    [2, 1, ' — 2 photos printed from previews at low resolution, 1 photo missing'],
    [0, 3, ' — 3 photos missing'],
  ])('photo source note for %d previews and %d missing', (previews, missing, note) => {
    expect(photoSourceNote(previews, missing)).toBe(note);
  });
});

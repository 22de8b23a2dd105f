import { describe, expect, it } from 'vitest';
import { albumSettings, spread } from '../layout/albumFixtures';
import { newCover } from '../documents/newRecords';
import { preflightLines } from './preflight';

describe('pre-flight lines of an export', () => {
  const spreads = [newCover(albumSettings()), spread('s1', []), spread('s2', []), spread('s3', [])];
  const soft = (spreadId: string, page: 'left' | 'right', dpi: number) => ({ spreadId, page, frameId: `${spreadId}${page}${dpi}`, photoId: 'p', dpi, level: dpi < 150 ? 'poor' : 'soft' } as const);

  it('groups soft photos and empty frames by page, in spread order', () => {
    const lines = preflightLines(
      spreads,
      [soft('s3', 'left', 180), soft('s1', 'right', 190), soft('s1', 'right', 119.6), soft('gone', 'left', 10)],
      [{ spreadId: 's2', page: 'left', frameId: 'e1' }, { spreadId: 's2', page: 'left', frameId: 'e2' }, { spreadId: 's3', page: 'right', frameId: 'e3' }],
    );
    expect(lines.map((l) => [l.text, l.spreadIndex, l.tone])).toEqual([
      ['Spread 1, right page: 2 photos print under 200 DPI (lowest 120 DPI)', 1, 'poor'],
      ['Spread 2, left page: 2 empty frames', 2, 'note'],
      ['Spread 3, left page: 1 photo prints under 200 DPI (lowest 180 DPI)', 3, 'soft'],
      ['Spread 3, right page: 1 empty frame', 3, 'note'],
    ]);
  });

  it('names the cover by its side', () => {
    const cover = spreads[0].id;
    const lines = preflightLines(spreads, [soft('s1', 'left', 190), { ...soft(cover, 'left', 120), page: 'front' }, { ...soft(cover, 'left', 180), page: 'back' }], []);
    expect(lines.map((l) => [l.text, l.spreadIndex])).toEqual([
      ['Cover, front: 1 photo prints under 200 DPI (lowest 120 DPI)', 0],
      ['Cover, back: 1 photo prints under 200 DPI (lowest 180 DPI)', 0],
      ['Spread 1, left page: 1 photo prints under 200 DPI (lowest 190 DPI)', 1],
    ]);
  });

  it('has nothing to say about a ready album', () => {
    expect(preflightLines(spreads, [], [])).toEqual([]);
  });
});

import { describe, expect, it } from 'vitest';
import { DENSITY_LIMIT, coverPhoto, splitStory, storyOrder, storySpreadCount, type StoryPhoto } from './storySplit';

const MIN = 60_000;

/** Photos named p1, p2, ... taken at the given minutes (null: unknown); starred ones by name. */
function shoot(minutes: readonly (number | null)[], starred: readonly string[] = []): StoryPhoto[] {
  return minutes.map((minute, index) => {
    const name = `p${index + 1}`;
    return { id: name, name, time: minute === null ? null : minute * MIN, starred: starred.includes(name) };
  });
}

const names = (groups: StoryPhoto[][]) => groups.map((group) => group.map((photo) => photo.name).join(' '));

describe('splitStory', () => {
  const cases: { name: string; photos: StoryPhoto[]; limit: number; expected: string[] }[] = [
    { name: 'one spread when all fit', photos: shoot([0, 1, 2]), limit: 4, expected: ['p1 p2 p3'] },
    {
      name: 'cut at the largest gap',
      photos: shoot([0, 1, 2, 50, 51, 52]),
      limit: 4,
      expected: ['p1 p2 p3', 'p4 p5 p6'],
    },
    {
      name: 'the largest gap even when it leaves one photo alone',
      photos: shoot([0, 200, 201, 202, 203]),
      limit: 4,
      expected: ['p1', 'p2 p3 p4 p5'],
    },
    {
      name: 'the fewest spreads that the limit allows, cut at the two largest gaps',
      photos: shoot([0, 1, 30, 31, 32, 90, 91]),
      limit: 3,
      expected: ['p1 p2', 'p3 p4 p5', 'p6 p7'],
    },
    {
      name: 'no spread over the limit even against the gaps',
      photos: shoot([0, 1, 2, 3, 4, 5, 100]),
      limit: 2,
      expected: ['p1 p2', 'p3 p4', 'p5 p6', 'p7'],
    },
    {
      name: 'even spreads when no time is known',
      photos: shoot([null, null, null, null, null, null, null, null, null, null]),
      limit: 4,
      expected: ['p1 p2 p3 p4', 'p5 p6 p7', 'p8 p9 p10'],
    },
    {
      name: 'a starred photo alone, the runs around it cut on their own',
      photos: shoot([0, 1, 2, 3, 4, 5, 6], ['p3']),
      limit: 2,
      expected: ['p1 p2', 'p3', 'p4 p5', 'p6 p7'],
    },
    {
      name: 'neighbouring starred photos each alone',
      photos: shoot([0, 1, 2, 3], ['p2', 'p3']),
      limit: 7,
      expected: ['p1', 'p2', 'p3', 'p4'],
    },
    { name: 'an empty set makes nothing', photos: [], limit: 4, expected: [] },
  ];
  it.each(cases)('$name', ({ photos, limit, expected }) => {
    const groups = splitStory(photos, limit);
    expect(names(groups)).toEqual(expected);
    expect(storySpreadCount(photos, limit)).toBe(groups.length);
  });

  it.each(Object.entries(DENSITY_LIMIT))('keeps every photo once, in order, at most %s per spread (%i)', (_density, limit) => {
    // Uneven bursts over a day, with some stars.
    const minutes = Array.from({ length: 97 }, (_, i) => Math.floor(i / 5) * 40 + (i % 5) + (i % 7 === 0 ? 3 : 0));
    const photos = shoot(minutes, ['p10', 'p50', 'p51']);
    const groups = splitStory(photos, limit);
    expect(groups.flat().map((photo) => photo.id)).toEqual(storyOrder(photos).map((photo) => photo.id));
    for (const group of groups) {
      expect(group.length).toBeGreaterThanOrEqual(1);
      expect(group.length).toBeLessThanOrEqual(group.some((photo) => photo.starred) ? 1 : limit);
    }
    expect(groups.length).toBe(storySpreadCount(photos, limit));
  });
});

describe('storyOrder', () => {
  const order = (photos: StoryPhoto[]) => storyOrder(photos).map((photo) => photo.name);
  const at = (name: string, time: number | null): StoryPhoto => ({ id: name, name, time, starred: false });

  it.each([
    { name: 'by time', photos: [at('a', 3), at('b', 1), at('c', 2)], expected: ['b', 'c', 'a'] },
    { name: 'equal times by natural name', photos: [at('img10', 5), at('img2', 5), at('IMG1', 5)], expected: ['IMG1', 'img2', 'img10'] },
    { name: 'unknown times after known ones, by name', photos: [at('z', null), at('b', null), at('y', 9)], expected: ['y', 'b', 'z'] },
  ])('$name', ({ photos, expected }) => {
    expect(order(photos)).toEqual(expected);
  });
});

describe('coverPhoto', () => {
  it.each([
    { name: 'the first starred in capture order', photos: shoot([5, 1, 3], ['p1', 'p3']), expected: 'p3' },
    { name: 'the first photo without stars', photos: shoot([5, 1, 3]), expected: 'p2' },
  ])('$name', ({ photos, expected }) => {
    expect(coverPhoto(photos)?.name).toBe(expected);
  });
  it('none for no photos', () => expect(coverPhoto([])).toBeNull());
});

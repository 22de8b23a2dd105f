import { describe, expect, it } from 'vitest';
import { albumCountText, matchingRecents, recentStatusText, removeRecentQuestion } from './recentTexts';
import type { RecentEntry } from './storedRecord';

const entry = (name: string): RecentEntry => ({ key: name, name, size: null, unit: 'in', savedAt: 0, spreadCount: 1, photoCount: 0, thumbUrl: null });

describe('recent list texts', () => {
  it('filters by the trimmed search text, ignoring case, keeping the order', () => {
    const entries = [entry('Lake Wedding'), entry('Trip'), entry('WEDDING 2')];
    expect(matchingRecents(entries, '  wedding ').map((e) => e.name)).toEqual(['Lake Wedding', 'WEDDING 2']);
    expect(matchingRecents(entries, '')).toHaveLength(3);
  });

  it.each([[0, '0 albums'], [1, '1 album'], [2, '2 albums']])('counts %i as %j', (count, text) => {
    expect(albumCountText(count)).toBe(text);
  });

  it('shows the edited time and the size in the album unit', () => {
    const now = 10_000_000;
    expect(recentStatusText({ savedAt: now - 90_000, size: '9.84252x9.84252', unit: 'cm' }, now)).toBe('Edited 2 min ago · 25 × 25 cm');
    expect(recentStatusText({ savedAt: 0, size: null, unit: 'in' }, now)).toBe('Not saved yet');
  });

  it('asks about the album by name, or about this project', () => {
    expect(removeRecentQuestion('Trip')).toBe('Remove "Trip" from recent projects?\nThis deletes its saved copy.');
    expect(removeRecentQuestion('')).toBe('Remove "this project" from recent projects?\nThis deletes its saved copy.');
  });
});

import { describe, expect, it } from 'vitest';
import { missingOriginalsBanner, relinkStatus } from './relinkTexts';

describe('relinking texts', () => {
  it.each([
    [1, '1 original file is unavailable —', 'using saved previews until it is located.'],
    [4, '4 original files are unavailable —', 'using saved previews until they are located.'],
  ])('banner for %i', (count, statement, remark) => {
    expect(missingOriginalsBanner(count)).toEqual({ statement, remark });
  });

  it.each([
    [0, 3, 'file', 'Relinked 0 files, 3 still missing', 'error'],
    [1, 0, 'file', 'Relinked 1 file', 'success'],
    [2, 0, 'photo', 'Relinked 2 photos', 'success'],
    [1, 1, 'photo', 'Relinked 1 photo, 1 still missing', 'error'],
  ] as const)('%i relinked, %i missing, in %s', (relinked, missing, unit, message, type) => {
    expect(relinkStatus(relinked, missing, unit)).toEqual({ message, type });
  });
});

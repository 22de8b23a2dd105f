import { describe, expect, it } from 'vitest';
import { photosById } from '../documents/photoTable';
import { clampSpreadIndex } from './activeSpread';
import { photosPlacedOnPages } from './displayWarmUp';
import { isSaveShortcut } from './saveShortcut';
import { newCover, newSpread } from '../documents/newRecords';
import type { InnerSpread, PhotoRecord } from '../documents/albumTypes';

const settings = { name: 'A', size: '10x10', margin: 10 };
const photo = (id: string): PhotoRecord => ({ id, name: id, aspectRatio: 1 });

describe('active spread index', () => {
  it.each([
    [0, 3, 0],
    [2, 3, 2],
    [3, 3, 2], // the last spread was deleted while active
    [7, 2, 1],
    [4, 0, 0],
    [-1, 2, 0],
  ])('index %i with %i spreads becomes %i', (index, count, expected) => {
    expect(clampSpreadIndex(index, count)).toBe(expected);
  });
});

describe('display warm-up', () => {
  it('asks for every photo in a frame of an inner spread once, and none from the cover', () => {
    const a = photo('a');
    const b = photo('b');
    const first: InnerSpread = { ...newSpread(settings) };
    first.left = [{ ...first.left[0], imageId: a.id }];
    first.right = [{ ...first.right[0], imageId: a.id }];
    const second: InnerSpread = { ...newSpread(settings) };
    second.right = [{ ...second.right[0], imageId: b.id }];
    const cover = { ...newCover(settings), frontImageId: 'c', logoId: 'd' };
    const photos = photosById([a, b, photo('c'), photo('d')]);
    expect(photosPlacedOnPages([cover, first, second], photos).map((p) => p.id)).toEqual(['a', 'b']);
  });
});

describe('save shortcut', () => {
  const key = (changes: Partial<KeyboardEvent>) => ({ key: 's', ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...changes });
  it.each([
    [{ ctrlKey: true }, true],
    [{ metaKey: true }, true],
    [{ ctrlKey: true, key: 'S' }, true],
    [{}, false],
    [{ ctrlKey: true, shiftKey: true }, false],
    [{ ctrlKey: true, altKey: true }, false],
    [{ ctrlKey: true, key: 'd' }, false],
  ])('%j saves: %s', (changes, saves) => {
    expect(isSaveShortcut(key(changes))).toBe(saves);
  });
});

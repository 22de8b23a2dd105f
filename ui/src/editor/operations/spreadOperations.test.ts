import { describe, expect, it } from 'vitest';
import { isCoverSpread, type InnerSpread } from '../../documents/albumTypes';
import { album, context, cover, frame, ids, photo, settings, spread } from '../testAlbum';
import { addCover, addSpread, deleteSpread, duplicateSpread, moveSpread, reorderSpread } from './spreadOperations';

const plain = ['a', 'b', 'c'].map((id) => spread(id));
const withCover = [cover('K'), ...plain];

describe('adding a spread', () => {
  it('appends a blank spread inset by the margins and makes it active', () => {
    const result = addSpread.perform(album(plain), context('a'), undefined)!;
    const added = result.spreads![3] as InnerSpread;
    expect(ids(result.spreads!.slice(0, 3))).toEqual(['a', 'b', 'c']);
    expect(result.activeSpreadId).toBe(added.id);
    expect(added.left.map(({ x, y, w, h, imageId }) => ({ x, y, w, h, imageId }))).toEqual([{ x: 2.5, y: 2.5, w: 95, h: 95, imageId: null }]);
    expect(added.right[0].id).toMatch(/^r-/);
  });
});

describe('duplicating a spread', () => {
  const a = photo('p1');
  const source: InnerSpread = { ...spread('s', [frame('l-1', a, { crop: { x: 3, y: 4 }, scale: 1.5, flipH: true })], [frame('r-1', null)]), bgLeft: '' };
  const result = duplicateSpread.perform(album([spread('x'), source, spread('y')]), context('s'), undefined)!;
  const copy = result.spreads![2] as InnerSpread;

  it('inserts the copy after its source, makes it active and says so', () => {
    expect(ids(result.spreads!)).toEqual(['x', 's', copy.id, 'y']);
    expect(copy.id).not.toBe('s');
    expect(result.activeSpreadId).toBe(copy.id);
    expect(result.message).toEqual({ text: 'Spread duplicated', type: 'success' });
  });

  it('shows the same photos in frames of its own', () => {
    expect(copy.left[0].imageId).toBe(a.id);
    expect(copy.left[0]).toMatchObject({ scale: 1.5, flipH: true, crop: { x: 3, y: 4 } });
    expect(copy.left[0].id).toMatch(/^l-/);
    expect(copy.left[0].id).not.toBe('l-1');
    expect(copy.right[0].id).toMatch(/^r-/);
    expect(copy.bgLeft).toBe('#ffffff');
    copy.left[0].crop.x = 99;
    expect(source.left[0].crop.x).toBe(3);
  });

  it.each([
    ['the cover', [cover('K'), spread('a')], 'K'],
    ['an unknown spread', [spread('a')], 'gone'],
  ])('never duplicates %s', (_, spreads, active) => {
    expect(duplicateSpread.perform(album(spreads), context(active), undefined)).toBeNull();
  });

  it('duplicates the spread it is given rather than the active one', () => {
    const next = duplicateSpread.perform(album(plain), context('a'), { spreadId: 'c' })!;
    expect(ids(next.spreads!).slice(0, 3)).toEqual(['a', 'b', 'c']);
  });
});

describe('moving a spread by one place', () => {
  it.each([
    ['right', plain, 'a', 1, ['b', 'a', 'c']],
    ['left', plain, 'c', -1, ['a', 'c', 'b']],
    ['the last right: nothing', plain, 'c', 1, null],
    ['the first left: nothing', plain, 'a', -1, null],
    ['the first after a cover left: nothing', withCover, 'a', -1, null],
    ['the cover: nothing', withCover, 'K', 1, null],
  ] as const)('%s', (_, spreads, id, direction, expected) => {
    const result = moveSpread.perform(album([...spreads]), context('b'), { spreadId: id, direction });
    if (expected === null) return expect(result).toBeNull();
    expect(ids(result!.spreads!)).toEqual(expected);
    expect(result!.activeSpreadId).toBe(id);
  });
});

describe('reordering by drag', () => {
  it.each([
    ['forward', plain, 'a', 2, ['b', 'c', 'a']],
    ['backward', plain, 'c', 0, ['c', 'a', 'b']],
    ['a drop on the cover lands after it', withCover, 'c', 0, ['K', 'c', 'a', 'b']],
    ['to its own place: nothing', plain, 'b', 1, null],
    ['the cover never moves', withCover, 'K', 2, null],
  ] as const)('%s', (_, spreads, id, to, expected) => {
    const result = reorderSpread.perform(album([...spreads]), context('a'), { spreadId: id, to });
    if (expected === null) return expect(result).toBeNull();
    expect(ids(result!.spreads!)).toEqual(expected);
    expect(result!.activeSpreadId).toBe(id);
  });
});

describe('deleting a spread', () => {
  it.each([
    ['the first: the former second becomes active', plain, 'a', ['b', 'c'], 'b'],
    ['the last: the new last becomes active', plain, 'c', ['a', 'b'], 'b'],
    ['one in the middle: the one before it becomes active', plain, 'b', ['a', 'c'], 'a'],
    ['the cover, without asking', withCover, 'K', ['a', 'b', 'c'], 'a'],
  ] as const)('%s', (_, spreads, id, left, active) => {
    const result = deleteSpread.perform(album([...spreads]), context('c'), { spreadId: id })!;
    expect(ids(result.spreads!)).toEqual(left);
    expect(result.activeSpreadId).toBe(active);
  });

  it('never deletes the last spread', () => {
    const single = album([spread('a')]);
    expect(deleteSpread.enabled!(single, context('a'))).toBe(false);
    expect(deleteSpread.perform(single, context('a'), { spreadId: 'a' })).toBeNull();
  });
});

describe('adding the cover', () => {
  it('inserts a new cover first, makes it active and says so', () => {
    const result = addCover.perform(album(plain), context('b'), undefined)!;
    const [first] = result.spreads!;
    expect(isCoverSpread(first)).toBe(true);
    expect(first).toMatchObject({ title: settings.name, backMode: 'photo', frontImageId: null });
    expect(ids(result.spreads!.slice(1))).toEqual(['a', 'b', 'c']);
    expect(result.activeSpreadId).toBe(first.id);
    expect(result.message).toEqual({ text: 'Cover added', type: 'success' });
  });

  it('does nothing when a cover leads', () => {
    expect(addCover.enabled!(album(withCover), context('a'))).toBe(false);
    expect(addCover.perform(album(withCover), context('a'), undefined)).toBeNull();
  });
});

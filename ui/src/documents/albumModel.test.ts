import { describe, expect, it } from 'vitest';
import { photosById } from './photoTable';
import type { CoverSpread, Frame, InnerSpread, PhotoRecord, Spread } from './albumTypes';
import { frameIdForPage, newFrameId, newPhotoId, newProjectKey, newSlotFrameId, newSpreadId } from './identifiers';
import { fullPageRect, newCover, newSpread } from './newRecords';
import {
  canDeleteSpread,
  isSamePhoto,
  isSpanningSpread,
  photoUsageCounts,
  poolIncludingReferenced,
  withAtLeastOneSpread,
  withCover,
  withoutPhotoReferences,
} from './albumRules';
import { representativePhotoId } from './representativePhoto';

const photo = (id: string, extra: Partial<PhotoRecord> = {}): PhotoRecord => ({ id, name: `${id}.jpg`, size: 10, aspectRatio: 1, ...extra });
const frame = (image: PhotoRecord | null, extra: Partial<Frame> = {}): Frame => ({
  id: newFrameId('left'),
  x: 0,
  y: 0,
  w: 50,
  h: 100,
  imageId: image?.id ?? null,
  crop: { x: 4, y: -2 },
  ...extra,
});
const inner = (left: Frame[], right: Frame[] = []): InnerSpread => ({ id: newSpreadId(), bgLeft: '#ffffff', bgRight: '#ffffff', left, right });
const square = { name: 'Wedding', size: '10x10', margin: 10 };

describe('identifiers', () => {
  it('makes project keys from the creation time in base 36 and a random tail', () => {
    const key = newProjectKey(1_700_000_000_000);
    expect(key).toMatch(/^proj_[0-9a-z]+_[0-9a-z]{1,6}$/);
    expect(key.split('_')[1]).toBe((1_700_000_000_000).toString(36));
  });

  it('makes photo and spread ids of up to nine base-36 characters', () => {
    for (let i = 0; i < 50; i++) {
      expect(newPhotoId()).toMatch(/^[0-9a-z]{1,9}$/);
      expect(newSpreadId()).toMatch(/^[0-9a-z]{1,9}$/);
    }
  });

  it('prefixes frame ids by page and swaps the prefix when a frame changes page', () => {
    expect(newFrameId('left')).toMatch(/^l-0\.\d+/);
    expect(newFrameId('right')).toMatch(/^r-0\.\d+/);
    expect(newSlotFrameId()).toMatch(/^slot-[0-9a-z]+$/);
    expect(frameIdForPage('l-0.42', 'right')).toBe('r-0.42');
    expect(frameIdForPage('r-0.42', 'left')).toBe('l-0.42');
    expect(frameIdForPage('slot-abc', 'right')).toBe('slot-abc');
  });
});

describe('new records', () => {
  it('makes a blank spread with one margin-inset empty frame per page', () => {
    const spread = newSpread(square);
    expect(spread).toMatchObject({ bgLeft: '#ffffff', bgRight: '#ffffff' });
    expect(spread.isCover).toBeUndefined();
    expect(spread.left).toEqual([{ id: expect.stringMatching(/^l-/), x: 2.5, y: 2.5, w: 95, h: 95, imageId: null, crop: { x: 0, y: 0 } }]);
    expect(spread.right[0].id).toMatch(/^r-/);
    expect(newSpread({ ...square, spreadBg: '#f4efe6' }).bgRight).toBe('#f4efe6');
  });

  it.each([
    ['landscape 12x8, margin 10', { size: '12x8', margin: 10 }, { x: 2.5, y: 3.8, w: 95, h: 92.5 }],
    ['no margin', { size: '10x10', margin: 0 }, { x: 0, y: 0, w: 100, h: 100 }],
    ['widest margin', { size: '10x10', margin: 25 }, { x: 6.3, y: 6.3, w: 87.5, h: 87.5 }],
  ])('insets the full-page frame for %s', (_case, settings, rect) => {
    expect(fullPageRect(settings)).toEqual(rect);
  });

  it('makes a cover with the album name and its text and logo on the front and back pages', () => {
    const cover = newCover({ name: 'Wedding', size: '10x10' });
    // Wrap: 1 + 10 + 0.75 + 10 + 1 = 22.75 inches; back page centre at 6, front page centre at 16.75.
    expect(cover.logoPos.x).toBeCloseTo((6 / 22.75) * 100, 10);
    expect(cover.textPos).toEqual({ x: (16.75 / 22.75) * 100, y: 68 });
    expect(cover).toMatchObject({
      isCover: true,
      title: 'Wedding',
      frontImageId: null,
      backImageId: null,
      logoId: null,
      backMode: 'photo',
      backColor: '#1a1a1e',
      spineMode: 'front',
      spineColor: '#1a1a1e',
      spineWidth: 0.75,
      grain: 0,
      grainScale: 0.8,
      logoScale: 1,
      titleScale: 1,
      textAlign: 'center',
      vibe: 7,
      textColor: null,
      eventName: '',
      date: '',
    });
    expect(cover).not.toHaveProperty('shadowEnabled');
    expect(newCover({ size: '10x10' }).title).toBe('Album Title');
  });
});

describe('invariants', () => {
  it('adds the cover only at the front and only once', () => {
    const spreads = [newSpread(square)];
    const withOne = withCover(spreads, square);
    expect(withOne).toHaveLength(2);
    expect(withOne[0].isCover).toBe(true);
    expect(withCover(withOne, square)).toBe(withOne);
  });

  it('keeps at least one spread', () => {
    expect(withAtLeastOneSpread([], square)).toHaveLength(1);
    const one = [newSpread(square)];
    expect(withAtLeastOneSpread(one, square)).toEqual(one);
    expect(canDeleteSpread(one, 0)).toBe(false);
    expect(canDeleteSpread([...one, newSpread(square)], 1)).toBe(true);
  });

  it('brings back from the retired records the photos frames refer to but the pool lacks', () => {
    const a = photo('a');
    const b = photo('b');
    const pool = poolIncludingReferenced([a], [inner([frame(a), frame(b), frame(photo('gone'))])], photosById([b]));
    expect(pool).toEqual([a, b]);
  });
});

describe('removing and replacing photos', () => {
  const a = photo('a');
  const b = photo('b');
  const cover: CoverSpread = { ...newCover(square), frontImageId: a.id, backImageId: b.id, logoId: b.id, frontCrop: { x: 1, y: 1 } };
  const spreads: Spread[] = [cover, inner([frame(a), frame(b)], [frame(a)])];

  it('clears frames showing a removed photo, matched by id, and resets their crop', () => {
    const [, page] = withoutPhotoReferences(spreads, ['a']) as [CoverSpread, InnerSpread];
    expect(page.left[0]).toMatchObject({ imageId: null, crop: { x: 0, y: 0 } });
    expect(page.left[1].imageId).toBe('b');
    expect(page.left[1].crop).toEqual({ x: 4, y: -2 });
    expect(page.right[0].imageId).toBeNull();
  });

  it('turns the back to its colour when the back photo goes, and clears front and logo', () => {
    const [afterB] = withoutPhotoReferences(spreads, ['b']) as [CoverSpread];
    expect(afterB).toMatchObject({ backImageId: null, backMode: 'color', logoId: null, frontImageId: a.id });
    const [afterA] = withoutPhotoReferences(spreads, ['a']) as [CoverSpread];
    expect(afterA).toMatchObject({ frontImageId: null, backMode: 'photo', backImageId: b.id });
  });

  it('counts every reference by id across cover and frames', () => {
    expect(Object.fromEntries(photoUsageCounts(spreads))).toEqual({ a: 3, b: 3 });
    expect(photoUsageCounts([newSpread(square)]).size).toBe(0);
  });
});

describe('photo identity and spanning', () => {
  it.each([
    [photo('a'), photo('a', { name: 'other.jpg' }), true],
    [photo('a', { name: 'x.jpg', size: 5 }), photo('b', { name: 'x.jpg', size: 5 }), true],
    [photo('a', { name: 'x.jpg', size: 5 }), photo('b', { name: 'x.jpg', size: 6 }), false],
  ])('treats %o and %o as the same photo: %s', (first, second, same) => {
    expect(isSamePhoto(first, second)).toBe(same);
  });

  it.each([
    ['a left frame reaching past the gutter', true, inner([frame(photo('a'), { x: 60, w: 80 })])],
    ['a right frame starting before the gutter', true, inner([], [frame(photo('a'), { x: -20, w: 120 })])],
    ['an empty frame past the gutter', false, inner([frame(null, { x: 60, w: 80 })])],
    ['within half a percent', false, inner([frame(photo('a'), { x: 50, w: 50.5 })])],
  ])('%s: spanning %s', (_case, spanning, spread) => {
    expect(isSpanningSpread(spread)).toBe(spanning);
  });
});

describe('representative photo', () => {
  const a = photo('a');
  const b = photo('b');
  const c = photo('c');
  it.each([
    ['the cover front', [{ ...newCover(square), frontImageId: a.id, backImageId: b.id }, inner([frame(c)])], 'a'],
    ['the cover back', [{ ...newCover(square), backImageId: b.id }, inner([frame(c)])], 'b'],
    ['the first framed photo, left page before right', [newCover(square), inner([frame(null)], [frame(c)]), inner([frame(b)])], 'c'],
    ['the first pool photo', [inner([frame(null)])], 'a'],
  ] as const)('is %s', (_case, spreads, id) => {
    expect(representativePhotoId([a, b, c], spreads as unknown as Spread[])).toBe(id);
  });

  it('is null for an album without photos', () => {
    expect(representativePhotoId([], [newSpread(square)])).toBeNull();
  });
});

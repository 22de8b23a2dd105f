import { describe, expect, it } from 'vitest';
import { album, context, frame, pageOf, photo, spread } from '../testAlbum';
import {
  addEmptyFrame,
  correctPhotoAspect,
  dropFrameOnPage,
  flipSpread,
  placeFrames,
  putPhotoInFrame,
  removeFrames,
  rotatedBy,
  setFrameCrop,
  swapFramePhotos,
  zoomFramePhoto,
} from './frameOperations';

const [a, b, c] = ['a', 'b', 'c'].map((id) => photo(id));
const ctx = context('s');

describe('photo transforms in a frame', () => {
  it.each([
    [180, 1, -179],
    [-179.5, -1, 179.5],
    [0, -1, -1],
    [179, 1, 180],
  ])('rotation %d by %d gives %d', (rotation, step, expected) => {
    expect(rotatedBy(rotation, step)).toBe(expected);
  });

  it.each([
    ['zooms in by a tenth', 1, 0.1, 1.1],
    ['stays at 3', 3, 0.1, null],
    ['stays at 1', 1, -0.1, null],
    ['zooms out and re-clamps the crop', 2, -0.1, 1.9],
  ])('%s', (_name, scale, step, expected) => {
    const doc = album([spread('s', [frame('l-1', a, { scale, crop: { x: 500, y: 0 } })])], [a]);
    const result = zoomFramePhoto.perform(doc, ctx, { spreadId: 's', frame: { page: 'left', id: 'l-1' }, step });
    if (expected === null) return expect(result).toBeNull();
    const next = pageOf(result!.spreads![0], 'left')[0];
    expect(next.scale).toBe(expected);
    // 50 × 100 percent frame = 200 × 400 px; aspect 1.5 covers by height: 600·s wide.
    expect(next.crop.x).toBeCloseTo((600 * expected - 200) / 2, 9);
  });
});

describe('frame edits by id', () => {
  const doc = album([spread('s', [frame('l-1', a), frame('l-2', null, { x: 50 })], [frame('r-1', b)])], [a, b, c]);

  it('drops a write whose frame or spread is gone', () => {
    expect(setFrameCrop.perform(doc, ctx, { spreadId: 's', frame: { page: 'left', id: 'gone' }, crop: { x: 1, y: 1 } })).toBeNull();
    expect(setFrameCrop.perform(doc, ctx, { spreadId: 'gone', frame: { page: 'left', id: 'l-1' }, crop: { x: 1, y: 1 } })).toBeNull();
    expect(placeFrames.perform(doc, ctx, { spreadId: 's', changes: [{ page: 'left', id: 'gone', rect: { x: 1, y: 1, w: 10, h: 10 } }] })).toBeNull();
  });

  it('writes nothing for a click (unchanged crop or rectangle)', () => {
    expect(setFrameCrop.perform(doc, ctx, { spreadId: 's', frame: { page: 'left', id: 'l-1' }, crop: { x: 0, y: 0 } })).toBeNull();
    expect(placeFrames.perform(doc, ctx, { spreadId: 's', changes: [{ page: 'left', id: 'l-1', rect: { x: 0, y: 0, w: 50, h: 100 } }] })).toBeNull();
  });

  it('removes the selected frames and keeps the others in place', () => {
    const result = removeFrames.perform(doc, ctx, { spreadId: 's', frames: [{ page: 'left', id: 'l-2' }, { page: 'right', id: 'r-1' }] })!;
    expect(pageOf(result.spreads![0], 'left')[0]).toBe(pageOf(doc.spreads[0], 'left')[0]);
    expect(pageOf(result.spreads![0], 'right')).toEqual([]);
  });

  it('swaps two photos with fresh crops; the frames keep their own transforms', () => {
    const withTransforms = album([spread('s', [frame('l-1', a, { scale: 2, crop: { x: 9, y: 9 } })], [frame('r-1', b, { rotation: 5 })])]);
    const result = swapFramePhotos.perform(withTransforms, ctx, { spreadId: 's', from: { page: 'left', id: 'l-1' }, to: { page: 'right', id: 'r-1' } })!;
    const [left] = pageOf(result.spreads![0], 'left');
    const [right] = pageOf(result.spreads![0], 'right');
    expect([left.imageId, left.scale, left.crop, right.imageId, right.rotation]).toEqual(['b', 2, { x: 0, y: 0 }, 'a', 5]);
    expect(swapFramePhotos.perform(withTransforms, ctx, { spreadId: 's', from: { page: 'left', id: 'l-1' }, to: { page: 'left', id: 'l-1' } })).toBeNull();
  });

  it('puts a pool photo into a frame at crop 0 and scale 1 and clears the pool selection', () => {
    const result = putPhotoInFrame.perform(doc, context('s', ['c']), { spreadId: 's', frame: { page: 'left', id: 'l-2' }, photoId: 'c' })!;
    expect(pageOf(result.spreads![0], 'left')[1]).toMatchObject({ imageId: c.id, crop: { x: 0, y: 0 }, scale: 1 });
    expect(result.selectedPhotoIds).toEqual([]);
  });

  it('adds the fifth empty frame where the first one went', () => {
    let current = album([spread('s')]);
    for (let n = 0; n < 5; n += 1) current = { ...current, spreads: addEmptyFrame.perform(current, ctx, { spreadId: 's', frameId: `l-${n}` })!.spreads! };
    expect(pageOf(current.spreads[0], 'left').map((f) => [f.x, f.y])).toEqual([[28, 26], [32, 30], [36, 34], [40, 38], [28, 26]]);
  });

  it('re-fits the page a frame photo is dropped on, with that photo last', () => {
    const result = dropFrameOnPage.perform(doc, ctx, { spreadId: 's', from: { page: 'left', id: 'l-1' }, page: 'right' })!;
    expect(pageOf(result.spreads![0], 'left')[0].imageId).toBeNull();
    expect(pageOf(result.spreads![0], 'right').map((f) => f.imageId)).toEqual(['b', 'a']);
  });
});

describe('flipping the spread', () => {
  it('mirrors frames across pages, swaps the backgrounds, and twice restores everything', () => {
    const start = { ...spread('s', [frame('l-a', a, { x: 10, w: 30 }), frame('slot-x', null, { x: 80, w: 40 })], [frame('r-b', b, { x: 5, w: 20 })]), bgLeft: '#111111' };
    const once = flipSpread.perform(album([start]), ctx, { spreadId: 's' })!;
    const flipped = once.spreads![0];
    // l-a spans 10…40 → 160…190; slot-x 80…120 stays centred on 100 and goes right; r-b 105…125 → 75…95.
    expect(pageOf(flipped, 'left').map((f) => [f.id, f.x])).toEqual([['l-b', 75]]);
    expect(pageOf(flipped, 'right').map((f) => [f.id, f.x])).toEqual([['r-a', 60], ['slot-x', -20]]);
    expect(once.message).toEqual({ text: 'Spread flipped', type: 'success' });
    const twice = flipSpread.perform(album(once.spreads!), ctx, { spreadId: 's' })!.spreads![0];
    // Positions across the spread: a frame centred on the crease may come back on the other page.
    const place = (s: typeof twice) =>
      [...pageOf(s, 'left').map((f) => [f.id.slice(2), f.x]), ...pageOf(s, 'right').map((f) => [f.id.slice(2), f.x + 100])].sort();
    expect(place(twice)).toEqual(place(start));
    expect([twice.isCover ? '' : twice.bgLeft]).toEqual(['#111111']);
  });
});

describe('correcting a photo aspect from its display image', () => {
  it('corrects the pool and every frame showing the photo, crops re-clamped; a close aspect changes nothing', () => {
    const doc = album([spread('s', [frame('l-1', a, { crop: { x: 90, y: 0 } })], [frame('r-1', b)])], [a, b]);
    const result = correctPhotoAspect.perform(doc, ctx, { photoId: 'a', aspect: 0.5 })!;
    expect(result.photos!.find((p) => p.id === 'a')!.aspectRatio).toBe(0.5);
    // 200 × 400 frame with a 0.5 photo: it fits exactly, nothing to pan.
    expect(pageOf(result.spreads![0], 'left')[0]).toMatchObject({ imageId: 'a', crop: { x: 0, y: 0 } });
    expect(pageOf(result.spreads![0], 'right')[0]).toBe(pageOf(doc.spreads[0], 'right')[0]);
    expect(correctPhotoAspect.perform(doc, ctx, { photoId: 'a', aspect: 1.501 })).toBeNull();
    expect(correctPhotoAspect.history).toBe('fact');
  });
});

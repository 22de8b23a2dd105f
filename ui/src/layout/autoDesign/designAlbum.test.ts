import { describe, expect, it } from 'vitest';
import { isCoverSpread, type CoverSpread, type InnerSpread, type PhotoRecord } from '../../documents/albumTypes';
import { historyUndo } from '../../editor/history';
import type { PhotoFacts } from '../../intake/photoFacts';
import { photosWithStarToggled } from '../../intake/photoStars';
import { album, frame, photo, run, spread } from '../albumFixtures';
import { focalCrop } from '../focalCrop';
import { answerRequest } from '../requests';
import { PAGE_WIDTH_REF, pageHeightRef } from '../size';
import { designAlbum, innerSpreadsHoldPhotos } from './designOperation';
import { DesignCancelled, runDesign } from './designRun';
import { DENSITY_LIMIT } from './storySplit';

const MIN = 60_000;

/** Photos taken in three bursts an hour apart; the fourth is starred. */
function shoot(count: number): PhotoRecord[] {
  return Array.from({ length: count }, (_, i) =>
    photo(`p${i + 1}`, i % 3 === 0 ? 0.67 : 1.5, { capturedAt: Math.floor(i / 4) * 60 * MIN + i * MIN, ...(i === 3 ? { rating: 1 } : {}) }),
  );
}

const facts = (photos: readonly PhotoRecord[]) =>
  new Map<string, PhotoFacts>(photos.map((p) => [p.id, { capturedAt: p.capturedAt ?? null, modifiedAt: null, focus: p.focus ?? null }]));

const port = (requests: object[] = []) => ({
  facts: async (photos: readonly PhotoRecord[]) => facts(photos),
  search: async (request: object) => {
    requests.push(request);
    return answerRequest(request) as unknown[];
  },
});

const settings = { size: '10x10', margin: 10, gap: 5 };
const photosOf = (s: InnerSpread) => [...s.left, ...s.right].map((f) => f.imageId);

describe('an album design', () => {
  it.each(['edge', 'editorial'] as const)('%s: every photo placed once, in capture order, as one undo step', async (style) => {
    const photos = shoot(14).reverse();
    const before = album([spread('old', [frame('left', [0, 0, 100, 100], photos[0])])], photos);
    const requests: object[] = [];
    const plan = await runDesign(photos, { limit: DENSITY_LIMIT.balanced, style, settings }, port(requests), () => {}, () => false);
    expect(requests.length).toBeGreaterThan(0);
    const after = run(before, designAlbum, { spreads: plan.spreads, mode: 'replace', coverPhotoId: plan.coverPhotoId });
    const inner = after.document.spreads.filter((s): s is InnerSpread => !isCoverSpread(s));
    const placedIds = inner.flatMap(photosOf);
    expect([...placedIds].sort()).toEqual(photos.map((p) => p.id).sort());
    // Story order: spreads follow capture time; the starred photo alone.
    expect(inner.map(photosOf).map((ids) => ids.map((id) => Number(id!.slice(1))).sort((a, b) => a - b)[0])).toEqual(
      [...inner.map(photosOf).map((ids) => ids.map((id) => Number(id!.slice(1))).sort((a, b) => a - b)[0])].sort((a, b) => a - b),
    );
    expect(inner.find((s) => photosOf(s).includes('p4'))!.left.length + inner.find((s) => photosOf(s).includes('p4'))!.right.length).toBe(1);
    for (const s of inner) expect(photosOf(s).length).toBeLessThanOrEqual(DENSITY_LIMIT.balanced);
    // The cover: made, with the starred photo on the front.
    expect(isCoverSpread(after.document.spreads[0]) && (after.document.spreads[0] as CoverSpread).frontImageId).toBe('p4');
    // One undo brings the old spreads back.
    expect(historyUndo(after.history).present).toEqual(before.document.spreads);
  });

  it('appends after the spreads, keeps a cover front already chosen, and fills an empty one', async () => {
    const photos = shoot(6);
    const plan = await runDesign(photos, { limit: DENSITY_LIMIT.many, style: 'edge', settings }, port(), () => {}, () => false);
    const kept = spread('kept', [frame('left', [0, 0, 100, 100], photos[5])]);
    const withFront = album([{ ...(run(album([], photos), designAlbum, { spreads: plan.spreads, mode: 'replace', coverPhotoId: 'p2' }).document.spreads[0] as CoverSpread) }, kept], photos);
    const appended = run(withFront, designAlbum, { spreads: plan.spreads, mode: 'append', coverPhotoId: 'p4' });
    expect(appended.document.spreads[1]).toBe(kept);
    expect((appended.document.spreads[0] as CoverSpread).frontImageId).toBe('p2');
    expect(appended.document.spreads.length).toBe(2 + plan.spreads.length);
    const noCover = run(album([kept], photos), designAlbum, { spreads: plan.spreads, mode: 'append', coverPhotoId: 'p4' });
    expect(isCoverSpread(noCover.document.spreads[0])).toBe(false);
  });

  it('starred photos in the design come from the star toggle', async () => {
    const photos = photosWithStarToggled(shoot(5).map(({ rating: _r, ...p }) => p), ['p2'])!;
    const plan = await runDesign(photos, { limit: DENSITY_LIMIT.many, style: 'edge', settings }, port(), () => {}, () => false);
    expect(plan.coverPhotoId).toBe('p2');
    expect(plan.spreads.map((s) => s.photoIds.length)).toEqual([1, 1, 3]);
    // Toggling the same photos again takes the star away.
    expect(photosWithStarToggled(photos, ['p2'])!.find((p) => p.id === 'p2')).not.toHaveProperty('rating');
  });

  it('a photo deleted during the run leaves its spread out; a cancelled run makes nothing', async () => {
    const photos = shoot(8);
    const plan = await runDesign(photos, { limit: DENSITY_LIMIT.few, style: 'edge', settings }, port(), () => {}, () => false);
    const without = album([spread('s', [])], photos.filter((p) => p.id !== 'p1'));
    const after = run(without, designAlbum, { spreads: plan.spreads, mode: 'replace', coverPhotoId: 'p1' });
    const inner = after.document.spreads.filter((s): s is InnerSpread => !isCoverSpread(s));
    expect(inner.flatMap(photosOf)).not.toContain('p1');
    expect(inner.length).toBe(plan.spreads.length - 1);
    await expect(runDesign(photos, { limit: 2, style: 'edge', settings }, port(), () => {}, () => true)).rejects.toBeInstanceOf(DesignCancelled);
  });

  it('asks before replacing only when the inner spreads hold photos', () => {
    const p = photo('p1');
    expect(innerSpreadsHoldPhotos([spread('a', [frame('left', [0, 0, 100, 100])])])).toBe(false);
    expect(innerSpreadsHoldPhotos([spread('a', [frame('left', [0, 0, 100, 100], p)])])).toBe(true);
  });

  it('gives photos with a focus a focal first crop', async () => {
    const photos = [photo('w', 2, { focus: { x: 0.95, y: 0.5 }, capturedAt: 0 })];
    const plan = await runDesign(photos, { limit: 2, style: 'edge', settings }, port(), () => {}, () => false);
    const after = run(album([], photos), designAlbum, { spreads: plan.spreads, mode: 'replace', coverPhotoId: null });
    const designed = after.document.spreads.find((s) => !isCoverSpread(s)) as InnerSpread;
    const placedFrame = [...designed.left, ...designed.right][0];
    const expected = focalCrop({ x: 0.95, y: 0.5 }, (placedFrame.w / 100) * PAGE_WIDTH_REF, (placedFrame.h / 100) * pageHeightRef('10x10'), 2, 1);
    expect(placedFrame.crop).toEqual(expected);
  });
});

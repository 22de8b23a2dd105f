// The tuned tree search must give byte-identical results to the plain one.
import { describe, expect, it } from 'vitest';
import { mixedPhotos, seededRandom } from './benchPhotos';
import { fastBucketKey, fastInverseBucketKey, fastTreeLists } from './fastTrees';
import { bucketKey } from './layoutTree';
import { straightforwardTreeLists } from './reference/straightforwardTrees';
import { spacingFromSettings } from './size';
import { createLayoutEngine, smartLayouts, arrangePage } from './smartLayouts';
import type { LayoutOptions, LayoutPhoto } from './types';

const reference = createLayoutEngine(straightforwardTreeLists);

/** Random albums and photos, ratios from everyday to absurd. */
function randomCase(seed: number, maxPhotos: number): { photos: LayoutPhoto[]; options: LayoutOptions } {
  const random = seededRandom(seed);
  const sizes = ['10x10', '12x8', '8x12', '11x8.5', '9.84252x9.84252', '30x5', 'junk'];
  const size = sizes[Math.floor(random() * sizes.length)];
  const options = {
    size,
    spacing: spacingFromSettings({ size, margin: Math.floor(random() * 26), gap: Math.floor(random() * 11) }),
  };
  const count = 1 + Math.floor(random() * maxPhotos);
  const photos = Array.from({ length: count }, () => {
    const pick = random();
    const aspectRatio =
      pick < 0.6 ? [1.5, 0.6667, 1, 1.3333, 0.75, 1.7778][Math.floor(random() * 6)]
      : pick < 0.9 ? 0.2 + random() * 4
      : Math.exp((random() - 0.5) * 12);
    return { aspectRatio, smartSquare: random() < 0.25 };
  });
  return { photos, options };
}

describe('the tuned tree search', () => {
  it.each(Array.from({ length: 40 }, (_, i) => i + 1))('matches the plain search exactly (random case %i)', (seed) => {
    const { photos, options } = randomCase(seed, 12);
    expect(smartLayouts(photos, options)).toStrictEqual(reference.smartLayouts(photos, options));
    expect(arrangePage(photos, options)).toStrictEqual(reference.arrangePage(photos, options));
  });

  it.each(Array.from({ length: 8 }, (_, i) => i + 101))('matches the plain search exactly for up to 20 photos (random case %i)', (seed) => {
    const { photos, options } = randomCase(seed, 20);
    expect(smartLayouts(photos, options)).toStrictEqual(reference.smartLayouts(photos, options));
  });

  it.each([
    [24, 7, 0.25],
    [24, 8, 0],
    [18, 9, 0.5],
  ])('matches the plain search exactly for %i photos (seed %i, %f padded squares)', (count, seed, share) => {
    const photos = mixedPhotos(count, seed, share);
    const options = { size: '12x8', spacing: spacingFromSettings({ size: '12x8', margin: 10, gap: 5 }) };
    expect(smartLayouts(photos, options)).toStrictEqual(reference.smartLayouts(photos, options));
  });

  it('gives the same tree lists for every run, also when taking runs over from an earlier search', () => {
    const ratios = mixedPhotos(10, 3).map((p) => p.aspectRatio as number);
    const changed = ratios.map((r, i) => (i % 4 === 1 ? 1 : r));
    const plain = straightforwardTreeLists(changed, 1.2);
    const tuned = fastTreeLists(changed, 1.2, { ratios, trees: fastTreeLists(ratios, 1.2) });
    for (let i = 0; i < 10; i++) {
      for (let j = i + 1; j <= 10; j++) expect(tuned(i, j)).toStrictEqual(plain(i, j));
    }
  });
});

describe('bucket keys without logarithms', () => {
  // Keys only group nodes, so the sign of a zero key does not matter (+ 0 folds it).
  const same = (r: number) => {
    expect(fastBucketKey(r) + 0).toBe(bucketKey(r) + 0);
    // A stacked node's key is read from the sum of inverses x, its ratio being 1 ÷ x.
    expect(fastInverseBucketKey(r) + 0).toBe(bucketKey(1 / r) + 0);
  };

  const nextUp = (x: number, steps: number): number => {
    const view = new DataView(new ArrayBuffer(8));
    view.setFloat64(0, x);
    view.setBigUint64(0, view.getBigUint64(0) + BigInt(steps));
    return view.getFloat64(0);
  };

  it('agree with Math.round(Math.log(r) * 8) on both sides of every bucket boundary', () => {
    for (let k = -120; k <= 120; k++) {
      const boundary = Math.exp((k + 0.5) / 8);
      for (const steps of [-1000, -3, -2, -1, 0, 1, 2, 3, 1000]) {
        const r = nextUp(boundary, steps);
        same(r);
      }
    }
  });

  it('agree on random, extreme and out-of-range ratios', () => {
    const random = seededRandom(99);
    const samples = [1, 2, 0.5, 1e-300, 1e-9, 1e9, 5e300, Number.MIN_VALUE, 2 ** -20, 2 ** 21, 2 ** 21 - 1e-9];
    for (let i = 0; i < 20000; i++) samples.push(Math.exp((random() - 0.5) * 40));
    for (const r of samples) same(r);
  });
});

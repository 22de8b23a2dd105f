// Deterministic photo lists of mixed ratios for benchmarks and equivalence tests.
import type { LayoutPhoto } from './types';

const COMMON_RATIOS = [1.5, 0.6667, 1, 1.3333, 0.75, 1.7778, 0.5625, 2.4, 1.25, 0.8];

/** A small linear congruential generator, so every run sees the same photos. */
export function seededRandom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

/** `count` photos of mixed common ratios; `squareShare` of them flagged as padded squares. */
export function mixedPhotos(count: number, seed: number, squareShare = 0): LayoutPhoto[] {
  const random = seededRandom(seed);
  return Array.from({ length: count }, () => ({
    aspectRatio: COMMON_RATIOS[Math.floor(random() * COMMON_RATIOS.length)],
    smartSquare: random() < squareShare,
  }));
}

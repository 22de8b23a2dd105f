// Binary slicing trees over a contiguous run of photos, and the pruning rule
// that keeps the search small: one tree per ratio bucket, at most 12 per run.

export type Axis = 'columns' | 'rows';

export interface LeafNode {
  kind: 'leaf';
  photoIndex: number;
  ratio: number;
  minArea: number;
  maxArea: number;
}

export interface SplitNode {
  kind: 'split';
  a: LayoutTree;
  b: LayoutTree;
  axis: Axis;
  fraction: number;
  ratio: number;
  minArea: number;
  maxArea: number;
}

export type LayoutTree = LeafNode | SplitNode;

/** Candidate trees of the run [i, j), memoised for one layout computation. */
export type TreeLists = (i: number, j: number) => readonly LayoutTree[];

/** An earlier search over the same photos with the same target ratio. */
export interface PreviousTrees {
  ratios: readonly number[];
  trees: TreeLists;
}

/**
 * Builds the memoised candidate-tree lists for photos of the given layout ratios.
 * A builder may take over the lists of `previous` for runs whose ratios are unchanged.
 */
export type TreeListBuilder = (
  ratios: readonly number[],
  targetRatio: number,
  previous?: PreviousTrees,
) => TreeLists;

export const MAX_TREES_PER_RUN = 12;
/** Weight of the evenness quality in a tree's sort key. */
export const EVENNESS_WEIGHT = 0.12;

export const leaf = (photoIndex: number, ratio: number): LeafNode => ({
  kind: 'leaf',
  photoIndex,
  ratio,
  minArea: 1,
  maxArea: 1,
});

export function split(a: LayoutTree, b: LayoutTree, axis: Axis): SplitNode {
  const sum = a.ratio + b.ratio;
  const fraction = axis === 'columns' ? a.ratio / sum : b.ratio / sum;
  const ratio = axis === 'columns' ? sum : 1 / (1 / a.ratio + 1 / b.ratio);
  return {
    kind: 'split',
    a,
    b,
    axis,
    fraction,
    ratio,
    minArea: Math.min(a.minArea * fraction, b.minArea * (1 - fraction)),
    maxArea: Math.max(a.maxArea * fraction, b.maxArea * (1 - fraction)),
  };
}

export const bucketKey = (ratio: number): number => Math.round(Math.log(ratio) * 8);
export const evenness = (minArea: number, maxArea: number): number => Math.log(maxArea / minArea);
export const treeSortKey = (ratio: number, quality: number, targetRatio: number): number =>
  Math.abs(Math.log(ratio / targetRatio)) + EVENNESS_WEIGHT * quality;

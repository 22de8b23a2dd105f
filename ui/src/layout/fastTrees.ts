// The candidate-tree search of layoutTree.ts, tuned for 24 photos on the UI thread.
// It gives exactly the trees of reference/straightforwardTrees.ts (a golden test
// checks this): the same arithmetic in the same order, but
//  - a candidate node is only allocated when it survives pruning,
//  - runs, buckets and representatives live in typed arrays,
//  - logarithms are skipped wherever their outcome is certain (see below),
//  - runs whose ratios did not change are taken over from an earlier search.
// Everything the hot loop touches lives in this module: imported bindings are
// property loads under some module loaders, and those cost more than the work.
import {
  leaf,
  MAX_TREES_PER_RUN,
  treeSortKey,
  type LayoutTree,
  type SplitNode,
  type TreeListBuilder,
} from './layoutTree';

// ---- Bucket keys without Math.log ------------------------------------------
// A bucket key is Math.round(Math.log(r) * 8); it changes only where r crosses
// a boundary exp((k + 0.5) / 8). The doubles from 2^-20 to 2^21 are cut into
// cells by exponent and top 8 mantissa bits (a cell spans under 0.4 %, the
// boundaries are 13 % apart, so a cell holds at most one). Per cell we keep the
// key below its boundary and a guard band around the boundary; inside the band,
// or outside the table, Math.log decides. Math.log and Math.exp err by less
// than one unit in the last place, far inside the band's relative width.

const BAND = 1e-10;
const CELL_MIN_EXPONENT = -20;
const CELL_COUNT = 41 * 256;
const CELL_BASE = (1023 + CELL_MIN_EXPONENT) << 8;

const scratch = new Float64Array(1);
const scratchWords = new Uint32Array(scratch.buffer);
// Which 32-bit word holds the sign, exponent and top mantissa bits on this host.
const HIGH = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1 ? 1 : 0;

const cellKey = new Int32Array(CELL_COUNT);
const cellBandLow = new Float64Array(CELL_COUNT);
const cellBandHigh = new Float64Array(CELL_COUNT);
let cellsReady = false;

const exactBucket = (r: number): number => Math.round(Math.log(r) * 8);

function prepareCells(): void {
  for (let index = 0; index < CELL_COUNT; index++) {
    const exponent = (index >> 8) + CELL_MIN_EXPONENT;
    const low = 2 ** exponent * (1 + (index & 255) / 256);
    const high = 2 ** exponent * (1 + ((index & 255) + 1) / 256);
    cellKey[index] = exactBucket(Math.sqrt(low * high));
    cellBandLow[index] = Infinity;
    cellBandHigh[index] = Infinity;
    const near = Math.floor(Math.log(low) * 8);
    for (let k = near - 2; k <= near + 2; k++) {
      const boundary = Math.exp((k + 0.5) / 8);
      if (boundary >= low * (1 - BAND) && boundary < high * (1 + BAND)) {
        cellKey[index] = k;
        cellBandLow[index] = boundary * (1 - BAND);
        cellBandHigh[index] = boundary * (1 + BAND);
      }
    }
  }
  cellsReady = true;
}

/** Exactly Math.round(Math.log(r) * 8), once the cells are prepared. */
function bucketOf(r: number): number {
  scratch[0] = r;
  // Negative, huge, tiny and NaN inputs all fall outside the table.
  const index = (scratchWords[HIGH] >>> 12) - CELL_BASE;
  if (index >= 0 && index < CELL_COUNT) {
    if (r < cellBandLow[index]) return cellKey[index];
    if (r > cellBandHigh[index]) return cellKey[index] + 1;
  }
  return exactBucket(r);
}

/**
 * Exactly Math.round(Math.log(1 / x) * 8), without dividing. Outside the guard
 * band ln(x) · 8 is far from every half-integer, so the key of 1/x is the
 * negated key of x (a zero key may come out as -0, which groups the same).
 */
function bucketOfInverse(x: number): number {
  scratch[0] = x;
  const index = (scratchWords[HIGH] >>> 12) - CELL_BASE;
  if (index >= 0 && index < CELL_COUNT) {
    if (x < cellBandLow[index]) return -cellKey[index];
    if (x > cellBandHigh[index]) return -cellKey[index] - 1;
  }
  return exactBucket(1 / x);
}

/** bucketOf and bucketOfInverse for tests, preparing the cells first. */
export function fastBucketKey(r: number): number {
  if (!cellsReady) prepareCells();
  return bucketOf(r);
}
export function fastInverseBucketKey(x: number): number {
  if (!cellsReady) prepareCells();
  return bucketOfInverse(x);
}

// ---- Evenness comparisons without Math.log ------------------------------------
// A node replaces its bucket's representative when Math.log(max ÷ min) is
// strictly lower. When max exceeds min × (the representative's max ÷ min) ×
// (1 + ORDER_GUARD), the true logarithms differ by about 1e-9, far more than
// the rounding of these products or of either computed logarithm, so the
// node's cannot come out lower: its logarithm is skipped.
const ORDER_GUARD = 1e-9;


// ---- Runs and representatives ------------------------------------------------

/** A run's candidate trees, with their numbers unpacked for the hot loop. */
interface Run {
  trees: readonly LayoutTree[];
  ratio: Float64Array;
  inverse: Float64Array;
  minArea: Float64Array;
  maxArea: Float64Array;
}

function unpack(trees: readonly LayoutTree[]): Run {
  const run: Run = {
    trees,
    ratio: new Float64Array(trees.length),
    inverse: new Float64Array(trees.length),
    minArea: new Float64Array(trees.length),
    maxArea: new Float64Array(trees.length),
  };
  trees.forEach((tree, index) => {
    run.ratio[index] = tree.ratio;
    run.inverse[index] = 1 / tree.ratio;
    run.minArea[index] = tree.minArea;
    run.maxArea[index] = tree.maxArea;
  });
  return run;
}

const BUCKET_OFFSET = 2048;
const BUCKET_SPAN = 2 * BUCKET_OFFSET;
const COLUMNS = 0;
const ROWS = 1;
const EVENNESS_WEIGHT = 0.12;

/**
 * Bucket representatives of the run being built, in parallel arrays. The hot
 * loop reads and writes these fields directly: a method call there would box
 * the numbers it takes.
 */
class Representatives {
  count = 0;
  capacity = 256;
  a: LayoutTree[] = [];
  b: LayoutTree[] = [];
  axis = new Uint8Array(this.capacity);
  fraction = new Float64Array(this.capacity);
  ratio = new Float64Array(this.capacity);
  minArea = new Float64Array(this.capacity);
  maxArea = new Float64Array(this.capacity);
  quality = new Float64Array(this.capacity);
  /** maxArea ÷ minArea (the argument of `quality`'s logarithm) widened by ORDER_GUARD. */
  rejectAbove = new Float64Array(this.capacity);
  sortKey = new Float64Array(this.capacity);
  /** Slot of each bucket's representative, -1 for an empty bucket. */
  slotOfBucket = new Int32Array(BUCKET_SPAN).fill(-1);
  /** Buckets filled in this run, to empty them again cheaply. */
  filled: number[] = [];
  farBuckets = new Map<number, number>();

  reset(): void {
    this.count = 0;
    for (const index of this.filled) this.slotOfBucket[index] = -1;
    this.filled.length = 0;
    if (this.farBuckets.size > 0) this.farBuckets.clear();
  }

  /** Slot of the bucket's representative, or -1 while the bucket is empty. */
  slotOf(key: number): number {
    const index = key + BUCKET_OFFSET;
    if (index >= 0 && index < BUCKET_SPAN) return this.slotOfBucket[index];
    // Ratios this extreme only come from absurd inputs; a map keeps them exact.
    return this.farBuckets.get(key) ?? -1;
  }

  /** A new slot at the end for the bucket's first node. */
  claim(key: number): number {
    const slot = this.count++;
    const index = key + BUCKET_OFFSET;
    if (index >= 0 && index < BUCKET_SPAN) {
      this.slotOfBucket[index] = slot;
      this.filled.push(index);
    } else {
      this.farBuckets.set(key, slot);
    }
    if (slot === this.capacity) this.grow();
    return slot;
  }

  private grow(): void {
    this.capacity *= 2;
    const widen = (old: Float64Array) => {
      const next = new Float64Array(this.capacity);
      next.set(old);
      return next;
    };
    const axis = new Uint8Array(this.capacity);
    axis.set(this.axis);
    this.axis = axis;
    this.fraction = widen(this.fraction);
    this.ratio = widen(this.ratio);
    this.minArea = widen(this.minArea);
    this.maxArea = widen(this.maxArea);
    this.quality = widen(this.quality);
    this.rejectAbove = widen(this.rejectAbove);
    this.sortKey = new Float64Array(this.capacity);
  }

  /** The twelve best representatives, exactly as a stable sort by key and a cut would give them. */
  best(targetRatio: number): SplitNode[] {
    const chosen: number[] = [];
    for (let slot = 0; slot < this.count; slot++) {
      const key = Math.abs(Math.log(this.ratio[slot] / targetRatio)) + EVENNESS_WEIGHT * this.quality[slot];
      if (!Number.isFinite(key)) return this.bestBySorting(targetRatio);
      this.sortKey[slot] = key;
      // Insert after every kept slot whose key is not above this one: earlier slots win ties.
      let at = chosen.length;
      while (at > 0 && this.sortKey[chosen[at - 1]] > key) at--;
      if (at >= MAX_TREES_PER_RUN) continue;
      chosen.splice(at, 0, slot);
      if (chosen.length > MAX_TREES_PER_RUN) chosen.pop();
    }
    return chosen.map((slot) => this.node(slot));
  }

  /** Keys that do not subtract consistently (NaN, infinities): defer to the very sort the plain search uses. */
  private bestBySorting(targetRatio: number): SplitNode[] {
    const order: { slot: number; key: number }[] = [];
    for (let slot = 0; slot < this.count; slot++) {
      order.push({ slot, key: treeSortKey(this.ratio[slot], this.quality[slot], targetRatio) });
    }
    order.sort((p, q) => p.key - q.key);
    return order.slice(0, MAX_TREES_PER_RUN).map(({ slot }) => this.node(slot));
  }

  private node(slot: number): SplitNode {
    return {
      kind: 'split',
      a: this.a[slot],
      b: this.b[slot],
      axis: this.axis[slot] === COLUMNS ? 'columns' : 'rows',
      fraction: this.fraction[slot],
      ratio: this.ratio[slot],
      minArea: this.minArea[slot],
      maxArea: this.maxArea[slot],
    };
  }
}

/**
 * One buffer for every search: a run is built from reset to best() without
 * building any other run in between (sub-runs are gathered first), so even the
 * nested builds of an earlier search never interleave with it.
 */
const reps = new Representatives();

export const fastTreeLists: TreeListBuilder = (ratios, targetRatio, previous) => {
  if (!cellsReady) prepareCells();
  const n = ratios.length;
  const width = n + 1;
  const table: (Run | undefined)[] = new Array(width * width);

  // changedBefore[i]: how many photos before index i differ from the previous search.
  const changedBefore = new Int32Array(width);
  const reusable = previous !== undefined && previous.ratios.length === n;
  if (reusable) {
    for (let i = 0; i < n; i++) {
      changedBefore[i + 1] = changedBefore[i] + (Object.is(previous.ratios[i], ratios[i]) ? 0 : 1);
    }
  }

  const build = (i: number, j: number): SplitNode[] => {
    // Sub-runs first: they share the one representatives buffer.
    const lefts: Run[] = [];
    const rights: Run[] = [];
    for (let k = i + 1; k < j; k++) {
      lefts.push(run(i, k));
      rights.push(run(k, j));
    }
    reps.reset();
    for (let k = 0; k < lefts.length; k++) {
      const left = lefts[k];
      const right = rights[k];
      const count = right.trees.length;
      for (let p = 0; p < left.trees.length; p++) {
        const a = left.trees[p];
        const ar = left.ratio[p];
        const aInverse = left.inverse[p];
        const aMin = left.minArea[p];
        const aMax = left.maxArea[p];
        for (let q = 0; q < count; q++) {
          const br = right.ratio[q];
          const bMin = right.minArea[q];
          const bMax = right.maxArea[q];
          const b = right.trees[q];
          const sum = ar + br;

          // Side by side, then stacked: the same steps written out twice, since a
          // helper call here would box every number it takes.
          let key = bucketOf(sum);
          let slot = reps.slotOf(key);
          const columns = ar / sum;
          let minArea = Math.min(aMin * columns, bMin * (1 - columns));
          let maxArea = Math.max(aMax * columns, bMax * (1 - columns));
          if (slot < 0 || !(maxArea > minArea * reps.rejectAbove[slot])) {
            const quality = Math.log(maxArea / minArea);
            if (slot < 0) slot = reps.claim(key);
            else if (!(quality < reps.quality[slot])) slot = -1;
            if (slot >= 0) {
              reps.a[slot] = a;
              reps.b[slot] = b;
              reps.axis[slot] = COLUMNS;
              reps.fraction[slot] = columns;
              reps.ratio[slot] = sum;
              reps.minArea[slot] = minArea;
              reps.maxArea[slot] = maxArea;
              reps.quality[slot] = quality;
              reps.rejectAbove[slot] = (maxArea / minArea) * (1 + ORDER_GUARD);
            }
          }

          // The stacked ratio is 1 ÷ (1/A + 1/B); its bucket is read from the sum of inverses.
          const inverses = aInverse + right.inverse[q];
          key = bucketOfInverse(inverses);
          slot = reps.slotOf(key);
          const rows = br / sum;
          minArea = Math.min(aMin * rows, bMin * (1 - rows));
          maxArea = Math.max(aMax * rows, bMax * (1 - rows));
          if (slot < 0 || !(maxArea > minArea * reps.rejectAbove[slot])) {
            const quality = Math.log(maxArea / minArea);
            if (slot < 0) slot = reps.claim(key);
            else if (!(quality < reps.quality[slot])) slot = -1;
            if (slot >= 0) {
              reps.a[slot] = a;
              reps.b[slot] = b;
              reps.axis[slot] = ROWS;
              reps.fraction[slot] = rows;
              reps.ratio[slot] = 1 / inverses;
              reps.minArea[slot] = minArea;
              reps.maxArea[slot] = maxArea;
              reps.quality[slot] = quality;
              reps.rejectAbove[slot] = (maxArea / minArea) * (1 + ORDER_GUARD);
            }
          }
        }
      }
    }
    return reps.best(targetRatio);
  };

  function run(i: number, j: number): Run {
    const cell = i * width + j;
    const known = table[cell];
    if (known) return known;
    let trees: readonly LayoutTree[];
    if (reusable && changedBefore[j] === changedBefore[i]) trees = previous.trees(i, j);
    else if (j - i === 1) trees = [leaf(i, ratios[i])];
    else trees = build(i, j);
    const result = unpack(trees);
    table[cell] = result;
    return result;
  }
  return (i, j) => run(i, j).trees;
};

// The candidate-tree search written exactly as the rules read, with no shortcuts.
// It is the yardstick that the optimised builder must match bit for bit.
import {
  bucketKey,
  evenness,
  leaf,
  MAX_TREES_PER_RUN,
  split,
  treeSortKey,
  type Axis,
  type LayoutTree,
  type TreeListBuilder,
} from '../layoutTree';

const AXES: readonly Axis[] = ['columns', 'rows'];

function prune(created: LayoutTree[], targetRatio: number): LayoutTree[] {
  const representatives: { tree: LayoutTree; quality: number }[] = [];
  const slotOfBucket = new Map<number, number>();
  for (const tree of created) {
    const key = bucketKey(tree.ratio);
    const quality = evenness(tree.minArea, tree.maxArea);
    const slot = slotOfBucket.get(key);
    if (slot === undefined) {
      slotOfBucket.set(key, representatives.length);
      representatives.push({ tree, quality });
    } else if (quality < representatives[slot].quality) {
      representatives[slot] = { tree, quality };
    }
  }
  return representatives
    .map((rep) => ({ tree: rep.tree, key: treeSortKey(rep.tree.ratio, rep.quality, targetRatio) }))
    .sort((p, q) => p.key - q.key)
    .slice(0, MAX_TREES_PER_RUN)
    .map((entry) => entry.tree);
}

export const straightforwardTreeLists: TreeListBuilder = (ratios, targetRatio) => {
  const memo = new Map<string, LayoutTree[]>();
  const lists = (i: number, j: number): LayoutTree[] => {
    const memoKey = `${i},${j}`;
    const known = memo.get(memoKey);
    if (known) return known;
    let result: LayoutTree[];
    if (j - i === 1) {
      result = [leaf(i, ratios[i])];
    } else {
      const created: LayoutTree[] = [];
      for (let k = i + 1; k < j; k++) {
        for (const a of lists(i, k)) {
          for (const b of lists(k, j)) {
            for (const axis of AXES) created.push(split(a, b, axis));
          }
        }
      }
      result = prune(created, targetRatio);
    }
    memo.set(memoKey, result);
    return result;
  };
  return lists;
};

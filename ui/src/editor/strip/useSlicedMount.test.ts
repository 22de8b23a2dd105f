import { describe, expect, it } from 'vitest';
import { keysToMount, waitingRuns } from './useSlicedMount';

const keys = (count: number, prefix = 'k') => Array.from({ length: count }, (_, i) => `${prefix}${i}`);

describe('sliced mounting of strip items', () => {
  it.each([
    { name: 'a few new items mount at once', keys: ['a', 'b', 'c', 'd'], mounted: ['a', 'b'], focus: 0, slice: 2, shown: ['a', 'b', 'c', 'd'] },
    { name: 'a large batch mounts the slice nearest the focus', keys: keys(10), mounted: ['k0'], focus: 6, slice: 3, shown: ['k0', 'k5', 'k6', 'k7'] },
    { name: 'equal distances go to the earlier item', keys: keys(10), mounted: [], focus: 5, slice: 2, shown: ['k4', 'k5'] },
    { name: 'keys no longer present are dropped', keys: ['b', 'c'], mounted: ['a', 'b', 'c'], focus: 0, slice: 1, shown: ['b', 'c'] },
  ])('$name', ({ keys, mounted, focus, slice, shown }) => {
    expect([...keysToMount(keys, new Set(mounted), focus, slice)].sort()).toEqual([...shown].sort());
  });

  it('every key is mounted after enough slices', () => {
    const all = keys(50);
    let mounted = new Set<string>(['k0']);
    for (let step = 0; step < 10; step += 1) mounted = keysToMount(all, mounted, 1, 8);
    expect(mounted.size).toBe(50);
  });

  it.each([
    { shown: ['k0', 'k1', 'k2', 'k3', 'k4'], runs: [] },
    { shown: ['k0', 'k3'], runs: [[1, 3], [4, 5]] },
    { shown: [], runs: [[0, 5]] },
  ])('items not mounted form runs: $runs', ({ shown, runs }) => {
    expect(waitingRuns(keys(5), new Set(shown))).toEqual(runs);
  });
});

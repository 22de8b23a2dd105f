// Which strip items are mounted. A few new items (an added or duplicated spread, an undo) mount at
// once; a large batch (a designed album landing, hundreds of spreads) mounts a slice per frame,
// nearest the active item first, so no single frame builds and lays out the whole strip. Items
// still waiting keep their place as empty space, so the strip scrolls as far from the start.
import { useEffect, useMemo, useState } from 'react';

/** New items mounted per frame while a large batch lands. */
export const MOUNT_SLICE = 16;

/** The keys mounted in this render: all the mounted before, and the nearest of the new ones. */
export function keysToMount(keys: readonly string[], mounted: ReadonlySet<string>, focus: number, slice: number): Set<string> {
  const fresh: number[] = [];
  keys.forEach((key, index) => {
    if (!mounted.has(key)) fresh.push(index);
  });
  const shown = new Set(keys.filter((key) => mounted.has(key)));
  const chosen = fresh.length <= slice ? fresh : [...fresh].sort((a, b) => Math.abs(a - focus) - Math.abs(b - focus) || a - b).slice(0, slice);
  for (const index of chosen) shown.add(keys[index]);
  return shown;
}

/** Runs of items not mounted yet: [first index, end index). */
export function waitingRuns(keys: readonly string[], shown: ReadonlySet<string>): Array<[number, number]> {
  const runs: Array<[number, number]> = [];
  keys.forEach((key, index) => {
    if (shown.has(key)) return;
    const last = runs[runs.length - 1];
    if (last && last[1] === index) last[1] = index + 1;
    else runs.push([index, index + 1]);
  });
  return runs;
}

/** The set of keys to mount now; it grows to every key over the following frames. */
export function useSlicedMount(keys: readonly string[], focus: number): ReadonlySet<string> {
  // The first render mounts everything: a strip opened on a long album shows it whole at once.
  const [mounted, setMounted] = useState<ReadonlySet<string>>(() => new Set(keys));
  const shown = useMemo(() => keysToMount(keys, mounted, focus, MOUNT_SLICE), [keys, mounted, focus]);
  const complete = shown.size === keys.length;
  useEffect(() => {
    if (shown.size === mounted.size && [...shown].every((key) => mounted.has(key))) return;
    if (complete) {
      setMounted(shown);
      return;
    }
    // The next slice once this frame is painted: a task after the frame, not inside it.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => (timer = setTimeout(() => setMounted(shown))));
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [shown, mounted, complete]);
  return shown;
}

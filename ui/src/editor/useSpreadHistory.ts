// The album's spread list inside the undo history. The latest history is also kept in a ref and
// written through on every action, so two actions in the same tick (a key held down, an
// operation right after an undo) each see the other's result instead of a stale render.
import { useCallback, useMemo, useRef, useState } from 'react';
import type { Spread } from '../documents/albumTypes';
import {
  canRedo,
  canUndo,
  historyCommit,
  historyOf,
  historyRedo,
  historyReset,
  historyRewrite,
  historySet,
  historySetLive,
  historyUndo,
  type History,
  type NextState,
} from './history';

export interface SpreadHistory {
  /** The album's current spread list (the history's present). */
  spreads: Spread[];
  canUndo: boolean;
  canRedo: boolean;
  /** One undo step; the very same list records nothing. Returns the new present. */
  set: (next: NextState<Spread[]>) => Spread[];
  /** Returns the new present (unchanged when there was nothing to undo). */
  undo: () => Spread[];
  redo: () => Spread[];
  /** A new album: the list with no steps before or after it. */
  reset: (spreads: Spread[]) => void;
  /** While a control is dragged: the present moves, no step is recorded. */
  setLive: (spreads: Spread[]) => void;
  /** On release: the list from before the drag becomes one undo step (none when nothing changed). */
  commit: (before: Spread[]) => void;
  /** A corrected fact taken on by the present and every undo and redo step, without a step. */
  rewrite: (change: (spreads: Spread[]) => Spread[]) => void;
  /** The latest present, also between an action and the render that shows it. */
  current: () => Spread[];
}

export function useSpreadHistory(initial: Spread[] = []): SpreadHistory {
  const latest = useRef<History<Spread[]>>(historyOf(initial));
  const [history, setHistory] = useState(latest.current);

  const apply = useCallback((step: (history: History<Spread[]>) => History<Spread[]>) => {
    const next = step(latest.current);
    if (next !== latest.current) {
      latest.current = next;
      setHistory(next);
    }
    return next.present;
  }, []);

  const set = useCallback((next: NextState<Spread[]>) => apply((h) => historySet(h, next)), [apply]);
  const undo = useCallback(() => apply(historyUndo), [apply]);
  const redo = useCallback(() => apply(historyRedo), [apply]);
  const reset = useCallback((spreads: Spread[]) => void apply(() => historyReset(spreads)), [apply]);
  const setLive = useCallback((spreads: Spread[]) => void apply((h) => historySetLive(h, spreads)), [apply]);
  // A press and release that changed nothing (a slider clicked in place) leaves no empty step.
  const commit = useCallback(
    (before: Spread[]) => void apply((h) => (Object.is(before, h.present) ? h : historyCommit(h, before))),
    [apply],
  );
  const rewrite = useCallback((change: (spreads: Spread[]) => Spread[]) => void apply((h) => historyRewrite(h, change)), [apply]);
  const current = useCallback(() => latest.current.present, []);

  return useMemo(
    () => ({
      spreads: history.present,
      canUndo: canUndo(history),
      canRedo: canRedo(history),
      set,
      undo,
      redo,
      reset,
      setLive,
      commit,
      rewrite,
      current,
    }),
    [history, set, undo, redo, reset, setLive, commit, rewrite, current],
  );
}

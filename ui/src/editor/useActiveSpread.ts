// The active spread of the open album, held by id with its position derived from the list.
import { useCallback, useMemo, useRef, useState } from 'react';
import type { Spread } from '../documents/albumTypes';
import { NO_ACTIVE_SPREAD, activeIndexIn, neighbourPointer, pointerAt, type ActivePointer } from './activeSpread';

export interface ActiveSpreadControls {
  index: number;
  id: string | null;
  spread: Spread | undefined;
  /** Makes the spread with this id active (ignored when the list does not hold it). */
  selectId: (id: string) => void;
  selectIndex: (index: number) => void;
  /** Alt+Left / Alt+Right: the neighbour, never beyond either end. */
  step: (direction: -1 | 1) => void;
  /** The latest active position (before a change is rendered). */
  currentIndex: () => number;
  /** The latest active id, also between a change and the render that shows it. */
  currentId: () => string | null;
}

/**
 * `spreads` is the rendered list; `currentSpreads` gives the latest one (a list just set in the
 * history and not rendered yet), against which actions resolve positions.
 */
export function useActiveSpread(spreads: readonly Spread[], currentSpreads: () => readonly Spread[]): ActiveSpreadControls {
  const [pointer, setPointerState] = useState<ActivePointer>(NO_ACTIVE_SPREAD);
  const latest = useRef(pointer);
  const index = activeIndexIn(spreads, pointer);
  const spread = spreads[index];

  const setPointer = useCallback((next: ActivePointer) => {
    latest.current = next;
    setPointerState(next);
  }, []);

  const selectIndex = useCallback((at: number) => setPointer(pointerAt(currentSpreads(), at)), [setPointer, currentSpreads]);
  const selectId = useCallback(
    (id: string) => {
      const at = currentSpreads().findIndex((item) => item.id === id);
      if (at >= 0) setPointer({ id, index: at });
    },
    [setPointer, currentSpreads],
  );
  const step = useCallback(
    (direction: -1 | 1) => setPointer(neighbourPointer(currentSpreads(), latest.current, direction)),
    [setPointer, currentSpreads],
  );
  const currentIndex = useCallback(() => activeIndexIn(currentSpreads(), latest.current), [currentSpreads]);
  const currentId = useCallback(() => currentSpreads()[currentIndex()]?.id ?? null, [currentSpreads, currentIndex]);

  return useMemo(
    () => ({ index, id: spread?.id ?? null, spread, selectId, selectIndex, step, currentIndex, currentId }),
    [index, spread, selectId, selectIndex, step, currentIndex, currentId],
  );
}

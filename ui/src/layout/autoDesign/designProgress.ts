// The progress of a design run, held outside React state: a run reports many times a second, and
// only the dialog that shows it should redraw, not the studio around it. The dialog hears of it a
// few times a second: a phase's start and end at once, the steps between at most every
// `PROGRESS_INTERVAL_MS` (a redraw per photo read kept the interface busy for nothing).
import { useSyncExternalStore } from 'react';
import type { DesignProgress } from './designRun';

export const PROGRESS_INTERVAL_MS = 200;

export interface ProgressFeed {
  current: () => DesignProgress | null;
  /** The latest progress; null when no run is going on. */
  set: (progress: DesignProgress | null) => void;
  subscribe: (listener: () => void) => () => void;
}

/** Whether a change of progress is shown at once rather than with the next periodic redraw. */
function shownAtOnce(before: DesignProgress | null, next: DesignProgress | null): boolean {
  return !before || !next || before.phase !== next.phase || next.done === 0 || next.done >= next.total;
}

export function progressFeed(interval = PROGRESS_INTERVAL_MS): ProgressFeed {
  let progress: DesignProgress | null = null;
  let shown: DesignProgress | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const listeners = new Set<() => void>();
  const show = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    if (shown === progress) return;
    shown = progress;
    for (const listener of listeners) listener();
  };
  return {
    current: () => shown,
    set: (next) => {
      if (next === progress) return;
      const before = shown;
      progress = next;
      if (shownAtOnce(before, next)) show();
      else if (timer === null) timer = setTimeout(show, interval);
    },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The feed's latest shown progress; the calling component redraws when it changes. */
export function useProgress(feed: ProgressFeed): DesignProgress | null {
  return useSyncExternalStore(feed.subscribe, feed.current);
}

// The progress of a design run, held outside React state: a run reports many times a second, and
// only the dialog that shows it should redraw, not the studio around it.
import { useSyncExternalStore } from 'react';
import type { DesignProgress } from './designRun';

export interface ProgressFeed {
  current: () => DesignProgress | null;
  /** The latest progress; null when no run is going on. */
  set: (progress: DesignProgress | null) => void;
  subscribe: (listener: () => void) => () => void;
}

export function progressFeed(): ProgressFeed {
  let progress: DesignProgress | null = null;
  const listeners = new Set<() => void>();
  return {
    current: () => progress,
    set: (next) => {
      if (next === progress) return;
      progress = next;
      for (const listener of listeners) listener();
    },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The feed's latest progress; the calling component redraws when it changes. */
export function useProgress(feed: ProgressFeed): DesignProgress | null {
  return useSyncExternalStore(feed.subscribe, feed.current);
}

// The one client comment pin the canvas shows: which spread, and where in percent of the whole
// spread. Set from the feedback panel, drawn by FeedbackPinOverlay over that spread only.
import { useSyncExternalStore } from 'react';

export interface ShownPin {
  spreadId: string;
  /** Percent of the whole spread, 0 … 100. */
  x: number;
  y: number;
  /** A short mark drawn in the pin (its number in the panel). */
  label: string;
}

let shown: ShownPin | null = null;
const listeners = new Set<() => void>();

const clamp = (value: number) => (Number.isFinite(value) ? Math.min(100, Math.max(0, value)) : 0);

export function showPin(pin: ShownPin | null): void {
  shown = pin ? { ...pin, x: clamp(pin.x), y: clamp(pin.y) } : null;
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useShownPin(): ShownPin | null {
  return useSyncExternalStore(subscribe, () => shown);
}

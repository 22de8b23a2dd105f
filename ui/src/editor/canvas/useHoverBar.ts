// Which frame the pointer rests on, for its action bar: shown at once, hidden after a moment so
// the pointer can cross the gap between the frame and its bar.
import { useCallback, useEffect, useRef, useState } from 'react';
import { frameRefAt } from './canvasMarks';
import type { FrameRef } from './viewGeometry';

const ACTION_BAR_HIDE_MS = 120;

export function useHoverBar(gestures: { readonly active: boolean }) {
  const [hover, setHover] = useState<FrameRef | null>(null);
  const hideTimer = useRef<number | undefined>(undefined);

  const showBarFor = useCallback((ref: FrameRef | null) => {
    window.clearTimeout(hideTimer.current);
    if (ref) setHover(ref);
    else hideTimer.current = window.setTimeout(() => setHover(null), ACTION_BAR_HIDE_MS);
  }, []);
  useEffect(() => () => window.clearTimeout(hideTimer.current), []);

  const hideBar = useCallback(() => setHover(null), []);

  const onPointerOver = useCallback(
    (event: React.PointerEvent) => {
      if (gestures.active) return;
      const ref = frameRefAt(event.target as HTMLElement);
      if (ref) showBarFor(ref);
      else if (!(event.target as HTMLElement).closest('.canvas-action-bar')) showBarFor(null);
    },
    [showBarFor],
  );

  return { hover, showBarFor, hideBar, onPointerOver };
}

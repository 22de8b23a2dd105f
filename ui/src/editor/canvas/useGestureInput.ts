// The canvas's pointer, mouse and key input handed to the gesture controller, its effects
// carried out by `apply`. Moves and the release go to the workspace, which captures the pointer.
import { useCallback, useEffect, useRef } from 'react';
import { useKeyLayer } from '../keyRouter';
import { isTextEntry } from '../keys';
import type { CanvasEffect, CanvasGestures, CanvasView, PressInput } from './canvasGestures';
import { pressTarget } from './canvasMarks';
import { capture, type AnsweredEvent } from './useGestureEffects';
import type { FrameRef } from './viewGeometry';

/** The pointer id WebKit gives the mouse. */
const MOUSE_POINTER_ID = 1;

interface InputContext {
  gestures: CanvasGestures;
  /** The view as the controller needs it, read afresh at every event. */
  view: () => CanvasView;
  apply: (effects: readonly CanvasEffect[], event?: AnsweredEvent) => void;
  spreadRef: React.RefObject<HTMLDivElement | null>;
  workspaceRef: React.RefObject<HTMLDivElement | null>;
  hideBar: () => void;
}

export function useGestureInput({ gestures, view, apply, spreadRef, workspaceRef, hideBar }: InputContext) {
  const toSpreadPoint = useCallback((clientX: number, clientY: number) => {
    const box = spreadRef.current?.getBoundingClientRect();
    return box ? { x: clientX - box.left, y: clientY - box.top } : { x: 0, y: 0 };
  }, []);

  const onPointerDown = useCallback(
    (event: React.PointerEvent<HTMLDivElement>) => {
      if (gestures.active) return;
      const element = event.currentTarget;
      const input: PressInput = {
        pointerId: event.pointerId,
        clientX: event.clientX,
        clientY: event.clientY,
        spreadPoint: toSpreadPoint(event.clientX, event.clientY),
        button: event.button,
        toggle: event.ctrlKey || event.metaKey,
        target: pressTarget(event.target as HTMLElement),
        scroll: { left: element.scrollLeft, top: element.scrollTop },
      };
      apply(gestures.press(input, view()), event);
    },
    [gestures, toSpreadPoint, apply, view],
  );

  const onPointerMove = useCallback(
    (event: React.PointerEvent<HTMLDivElement>) => {
      if (!gestures.active) return;
      const input = { pointerId: event.pointerId, clientX: event.clientX, clientY: event.clientY, spreadPoint: toSpreadPoint(event.clientX, event.clientY) };
      apply(gestures.move(input, view()), event);
    },
    [gestures, toSpreadPoint, apply, view],
  );

  const onPointerUp = useCallback(
    (event: React.PointerEvent<HTMLDivElement>) => {
      const effects = gestures.release(event.pointerId, view());
      if (effects.length === 0) return;
      if (event.currentTarget.hasPointerCapture(event.pointerId)) event.currentTarget.releasePointerCapture(event.pointerId);
      apply(effects, event);
    },
    [gestures, apply, view],
  );

  const cancelGesture = useCallback(() => apply(gestures.cancel()), [gestures, apply]);
  useEffect(() => {
    window.addEventListener('blur', cancelGesture);
    return () => window.removeEventListener('blur', cancelGesture);
  }, [cancelGesture]);

  // WebKitGTK fires no pointerdown for the first press after an HTML drag that ended in a drop
  // (it still counts the button as held from the drag): that press comes as a mousedown alone.
  const pointerPressed = useRef(false);
  const onMouseDown = useCallback(
    (event: React.MouseEvent<HTMLDivElement>) => {
      // Keeps the browser's own middle-button scrolling out of the middle-button drag.
      if (event.button === 1) event.preventDefault();
      if (pointerPressed.current) {
        pointerPressed.current = false;
        return;
      }
      if (event.button !== 0) return;
      // The mouse's pointer id: its pointermove and pointerup events still come. A press whose
      // pointerup does not come (a mouse event made up after a touch) ends at its mouseup.
      onPointerDown(Object.assign(event, { pointerId: MOUSE_POINTER_ID }) as unknown as React.PointerEvent<HTMLDivElement>);
      const started = gestures.current;
      if (started) window.addEventListener('mouseup', () => gestures.current === started && cancelGesture(), { once: true });
    },
    [gestures, onPointerDown, cancelGesture],
  );

  // ---- Keys ----
  useKeyLayer('gesture', (event) => {
    const effects = gestures.gestureKey(event);
    if (!effects) return false;
    apply(effects, event);
    return true;
  });
  useKeyLayer('canvas', (event) => {
    if (isTextEntry(event.target)) return false;
    const effects = gestures.canvasKey(event, view());
    if (!effects) return false;
    apply(effects, event);
    return true;
  });

  /** The action bar's move button starts a move of its frame. */
  const startMove = useCallback(
    (event: React.PointerEvent, ref: FrameRef) => {
      const input = { pointerId: event.pointerId, clientX: event.clientX, clientY: event.clientY, spreadPoint: toSpreadPoint(event.clientX, event.clientY) };
      apply(gestures.startMove(input, ref, view()));
      if (workspaceRef.current) capture(workspaceRef.current, event.pointerId);
      hideBar();
    },
    [gestures, toSpreadPoint, apply, view, workspaceRef, hideBar],
  );

  return {
    onPointerDown: (event: React.PointerEvent<HTMLDivElement>) => {
      pointerPressed.current = true;
      onPointerDown(event);
    },
    onMouseDown,
    onPointerMove,
    onPointerUp: (event: React.PointerEvent<HTMLDivElement>) => {
      pointerPressed.current = false;
      onPointerUp(event);
    },
    cancelGesture,
    startMove,
  };
}

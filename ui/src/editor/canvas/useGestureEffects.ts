// Carries out the effects the gesture controller returns: view state, pointer capture and
// scrolling on the workspace, and the document writes, each an operation run through the editor.
import { useCallback } from 'react';
import type { EditorControls } from '../useEditor';
import { placeFrames, removeFrames, setFrameCrop } from '../operations/frameOperations';
import type { CanvasEffect, Live } from './canvasGestures';
import { followCrossing } from './canvasSelection';
import type { CanvasLayout } from './canvasLayout';
import type { FrameRef } from './viewGeometry';

/** Moves and the release go to the workspace wherever the pointer is; a pointer already gone cannot be captured. */
export function capture(element: HTMLElement, pointerId: number): void {
  try {
    element.setPointerCapture(pointerId);
  } catch {
    // The gesture still ends on this element's release or on the window losing focus.
  }
}

/** The DOM event an effect list answers, if any. */
export type AnsweredEvent = { preventDefault(): void; pointerId?: number };

interface EffectTargets {
  workspaceRef: React.RefObject<HTMLDivElement | null>;
  /** The selection as last drawn. */
  latest: { readonly current: { selection: readonly FrameRef[] } };
  setSelection: (selection: readonly FrameRef[]) => void;
  setLive: (live: Live) => void;
  hideBar: () => void;
  gestureEnded: () => void;
  editor: EditorControls;
  layout: CanvasLayout;
}

export function useGestureEffects({ workspaceRef, latest, setSelection, setLive, hideBar, gestureEnded, editor, layout }: EffectTargets) {
  const { placeInFrame, closePicker, openPicker } = layout;
  return useCallback(
    (effects: readonly CanvasEffect[], event?: AnsweredEvent) => {
      const element = workspaceRef.current;
      for (const effect of effects) {
        switch (effect.kind) {
          case 'preventDefault':
            event?.preventDefault();
            break;
          case 'capture':
            if (element && event?.pointerId !== undefined) capture(element, event.pointerId);
            break;
          case 'cursor':
            element?.classList.remove('grabbing', 'panning');
            if (effect.cursor) element?.classList.add(effect.cursor);
            break;
          case 'select':
            setSelection(effect.selection);
            break;
          case 'live':
            setLive(effect.live);
            break;
          case 'hideBar':
            hideBar();
            break;
          case 'scroll':
            if (element) {
              element.scrollLeft = effect.left;
              element.scrollTop = effect.top;
            }
            break;
          case 'ended':
            gestureEnded();
            break;
          case 'putPhoto':
            void placeInFrame(effect.photo, effect.spreadId, effect.frame, 'selection');
            break;
          case 'setCrop':
            if (editor.run(setFrameCrop, { spreadId: effect.spreadId, frame: effect.frame, crop: effect.crop })) closePicker();
            break;
          case 'placeFrames':
            if (editor.run(placeFrames, { spreadId: effect.spreadId, changes: effect.changes })) {
              closePicker();
              // Frames that changed page stay selected under their new ids.
              const now = editor.target.currentDocument()?.spreads.find((candidate) => candidate.id === effect.spreadId);
              if (now && !now.isCover) setSelection(followCrossing(now, latest.current.selection));
            }
            break;
          case 'removeFrames':
            if (editor.run(removeFrames, { spreadId: effect.spreadId, frames: effect.frames })) closePicker();
            break;
          case 'openPicker':
            openPicker(effect.request);
            break;
          case 'closePicker':
            closePicker();
            break;
        }
      }
    },
    [workspaceRef, latest, setSelection, setLive, hideBar, gestureEnded, placeInFrame, editor, closePicker, openPicker],
  );
}

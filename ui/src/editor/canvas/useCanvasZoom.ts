// The canvas's zoom: fitted to the workspace until the user zooms, Ctrl+wheel and Shift+wheel,
// and a zoom step that keeps the spread point under the pointer (or the workspace centre) in place.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { parseSize, pageHeightRef } from '../../layout/size';
import { fitZoom, scrollKeepingPoint, spreadOrigin, WheelSteps, zoomForPercent, zoomPercent } from './viewGeometry';

export interface CanvasZoom {
  /** Screen pixels per reference pixel. */
  z: number;
  percent: number;
  zoomTo: (percent: number, pointer?: { x: number; y: number }) => void;
  /** Back to fitting the workspace, also as it changes size. */
  fitAgain: () => void;
}

/** `below`: the room kept under the spread, in screen pixels. */
export function useCanvasZoom(
  workspaceRef: RefObject<HTMLDivElement | null>,
  workspace: { width: number; height: number },
  size: string,
  below: number,
): CanvasZoom {
  const pageWidth = parseSize(size).width;
  const pageHeight = pageHeightRef(size);
  const [z, setZ] = useState(1);
  const [autoFit, setAutoFit] = useState(true);
  const zNow = useRef(z);
  zNow.current = z;
  const pendingScroll = useRef<{ left: number; top: number } | null>(null);
  const wheelSteps = useRef(new WheelSteps());

  const fit = useCallback(() => {
    if (workspace.width <= 0 || workspace.height <= 0) return;
    setZ(fitZoom(workspace.width, workspace.height, pageHeight, pageWidth));
  }, [workspace.width, workspace.height, pageHeight, pageWidth]);
  useEffect(() => {
    if (autoFit) fit();
  }, [autoFit, fit]);
  // New proportions fit afresh.
  useEffect(() => setAutoFit(true), [size]);

  const zoomTo = useCallback(
    (percent: number, pointer?: { x: number; y: number }) => {
      const element = workspaceRef.current;
      const before = zNow.current;
      const after = zoomForPercent(percent, pageWidth);
      setAutoFit(false);
      if (after === before) return;
      if (element) {
        const at = pointer ?? { x: element.clientWidth / 2, y: element.clientHeight / 2 };
        const beforeX = spreadOrigin(element.clientWidth, 800 * before);
        const afterX = spreadOrigin(element.clientWidth, 800 * after);
        const beforeY = spreadOrigin(element.clientHeight, pageHeight * before + below);
        const afterY = spreadOrigin(element.clientHeight, pageHeight * after + below);
        pendingScroll.current = {
          left: scrollKeepingPoint(element.scrollLeft, at.x, beforeX, afterX, before, after),
          top: scrollKeepingPoint(element.scrollTop, at.y, beforeY, afterY, before, after),
        };
      }
      setZ(after);
    },
    [pageWidth, pageHeight, workspaceRef],
  );
  useLayoutEffect(() => {
    const element = workspaceRef.current;
    if (!element || !pendingScroll.current) return;
    element.scrollLeft = pendingScroll.current.left;
    element.scrollTop = pendingScroll.current.top;
    pendingScroll.current = null;
  }, [z, workspaceRef]);

  const percent = zoomPercent(z, pageWidth);
  // React's wheel handler is passive: Ctrl+wheel and Shift+wheel need a native listener to stop scrolling.
  useEffect(() => {
    const element = workspaceRef.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      if (event.ctrlKey || event.metaKey) {
        event.preventDefault();
        const step = wheelSteps.current.add(event.deltaY, event.deltaMode);
        if (step === 0) return;
        const box = element.getBoundingClientRect();
        const current = Math.round(zoomPercent(zNow.current, pageWidth));
        zoomTo(current + 5 * step, { x: event.clientX - box.left, y: event.clientY - box.top });
      } else if (event.shiftKey) {
        event.preventDefault();
        element.scrollLeft += event.deltaY !== 0 ? event.deltaY : event.deltaX;
      }
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, [workspaceRef, zoomTo, pageWidth]);

  const fitAgain = useCallback(() => setAutoFit(true), []);
  return { z, percent, zoomTo, fitAgain };
}

// What lies under the pointer, read from the marks the canvas puts on its elements.
import type { PageKey } from '../../documents/albumTypes';
import type { Handle } from './frameGestures';
import type { PressTarget } from './canvasGestures';
import type { FrameRef } from './viewGeometry';

/** The frame an element belongs to, if any. */
export function frameRefAt(element: Element): FrameRef | null {
  const frameElement = element.closest<HTMLElement>('[data-frame-id]');
  return frameElement ? { page: frameElement.dataset.page as PageKey, id: frameElement.dataset.frameId! } : null;
}

/** The page an element lies on (frames are drawn over the pages, not inside them). */
export function pageAt(element: Element): PageKey | null {
  const pageElement = element.closest<HTMLElement>('.canvas-page');
  return pageElement ? (pageElement.dataset.page as PageKey) : null;
}

/** What lies under a press. */
export function pressTarget(target: HTMLElement): PressTarget {
  if (target.closest('.canvas-action-bar, .canvas-zoom-bar, .canvas-menu, button, input, select, textarea')) return { kind: 'control' };
  const handle = target.closest<HTMLElement>('[data-handle]')?.dataset.handle as Handle | undefined;
  if (handle) return { kind: 'handle', handle };
  const ref = frameRefAt(target);
  if (ref) return { kind: 'frame', ref };
  return target.closest('.canvas-page') ? { kind: 'page' } : { kind: 'outside' };
}

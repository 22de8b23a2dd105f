// One router for every key the application handles. Handlers sit in layers, topmost first:
// saving (which works everywhere: only a native dialog, which takes the keys away from the web
// view altogether, stops it), an open dialog, a gesture under way (a drag the key can cancel),
// the spread canvas, and the application's shortcuts. The first handler that claims a key consumes it: no layer below it
// sees the key. Within a layer the handler registered last goes first, so a nested panel
// outranks the one that opened it.
import { useLayoutEffect, useRef } from 'react';

export type KeyLayer = 'save' | 'dialog' | 'gesture' | 'canvas' | 'application';

/** Topmost first. */
export const KEY_LAYERS: readonly KeyLayer[] = ['save', 'dialog', 'gesture', 'canvas', 'application'];

/**
 * Returns true when it claims the key. A claiming handler decides itself whether the key's
 * default action is suppressed (a dialog may claim a key so nothing below acts on it while its
 * own text field still receives it).
 */
export type KeyHandler = (event: KeyboardEvent) => boolean;

export class KeyRouter {
  private readonly layers = new Map<KeyLayer, KeyHandler[]>(KEY_LAYERS.map((layer) => [layer, []]));

  /** Adds a handler; the returned function removes it again. */
  register(layer: KeyLayer, handler: KeyHandler): () => void {
    const handlers = this.layers.get(layer)!;
    handlers.push(handler);
    return () => {
      const index = handlers.lastIndexOf(handler);
      if (index >= 0) handlers.splice(index, 1);
    };
  }

  /** Whether any handler is registered in the layer (an open dialog, for instance). */
  has(layer: KeyLayer): boolean {
    return this.layers.get(layer)!.length > 0;
  }

  /** Offers the key to the layers top-down; true when some handler consumed it. */
  dispatch(event: KeyboardEvent): boolean {
    for (const layer of KEY_LAYERS) {
      const handlers = this.layers.get(layer)!;
      for (let i = handlers.length - 1; i >= 0; i -= 1) {
        if (handlers[i](event)) return true;
      }
    }
    return false;
  }
}

/** The application's router. */
export const keyRouter = new KeyRouter();

let installed: ((event: KeyboardEvent) => void) | null = null;

/**
 * Listens on the window in the capture phase, so no field or component below can swallow a
 * shortcut before the router has seen it. Idempotent; returns the uninstaller.
 */
export function installKeyRouter(target: Window = window, router: KeyRouter = keyRouter): () => void {
  if (installed) return () => {};
  const listener = (event: KeyboardEvent) => {
    router.dispatch(event);
  };
  installed = listener;
  target.addEventListener('keydown', listener, true);
  return () => {
    target.removeEventListener('keydown', listener, true);
    installed = null;
  };
}

/**
 * Registers a handler while the component is mounted and `active` holds. The handler may change
 * on every render; the latest one is always called.
 */
export function useKeyLayer(layer: KeyLayer, handler: KeyHandler, active = true, router: KeyRouter = keyRouter): void {
  const latest = useRef(handler);
  latest.current = handler;
  // Registered before the browser paints: a dialog that can be seen already holds the keys.
  useLayoutEffect(() => {
    if (!active) return;
    return router.register(layer, (event) => latest.current(event));
  }, [layer, active, router]);
}

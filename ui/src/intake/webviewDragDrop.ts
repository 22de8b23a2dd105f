// The web view's drag-and-drop events as the native window reports them. The native half
// dispatches them on the window as "albora:drag-drop" events carrying {type, paths, position}.
import type { NativeDropEvent } from './nativeDrops';

export const WEBVIEW_DRAG_DROP_EVENT = 'albora:drag-drop';

export function subscribeWebviewDragDrop(listener: (event: NativeDropEvent) => void): () => void {
  const onEvent = (event: Event) => listener((event as CustomEvent<NativeDropEvent>).detail);
  window.addEventListener(WEBVIEW_DRAG_DROP_EVENT, onEvent);
  return () => window.removeEventListener(WEBVIEW_DRAG_DROP_EVENT, onEvent);
}

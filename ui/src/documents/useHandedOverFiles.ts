// Files handed to the application from outside (its command line, the file manager, a second
// launch) open as the File menu's open does. One may wait when the interface starts; the native
// half announces later ones with a window event. Opens run one after another.
import { useEffect, useRef } from 'react';
import { hasNative } from '../shell/bridge';

export const OPEN_PENDING_EVENT = 'albora:open-pending';

export function useHandedOverFiles(openHandedOver: () => Promise<boolean>): void {
  const latest = useRef(openHandedOver);
  latest.current = openHandedOver;
  useEffect(() => {
    if (!hasNative()) return;
    let queue: Promise<unknown> = Promise.resolve();
    const take = () => {
      queue = queue.then(() => latest.current()).catch(() => undefined);
    };
    // Listening first: a file handed over while the first look runs is announced, not missed.
    window.addEventListener(OPEN_PENDING_EVENT, take);
    take();
    return () => window.removeEventListener(OPEN_PENDING_EVENT, take);
  }, []);
}

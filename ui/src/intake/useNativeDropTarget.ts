import { useEffect, type RefObject } from 'react';
import { hasNative } from '../shell/bridge';
import type { PickedFile } from './importRuns';
import { registerNativeDropHandler } from './nativeDrops';

/** While the pool is shown (and native), native drops on any drop-import zone land in it. */
export function useNativeDropTarget(panel: RefObject<HTMLElement | null>, onPaths: (records: PickedFile[]) => void) {
  useEffect(() => {
    if (!hasNative() || !panel.current) return;
    return registerNativeDropHandler((records) => void onPaths(records));
  }, [panel, onPaths]);
}

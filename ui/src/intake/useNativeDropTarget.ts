import { useEffect, type RefObject } from 'react';
import type { PhotoRecord } from '../documents/albumTypes';
import { hasNative } from '../shell/bridge';
import type { PickedFile } from './importRuns';
import { registerNativeDropHandler } from './nativeDrops';

/**
 * While the pool is shown (and native), native drops on any drop-import zone are imported into it,
 * then placed where they were dropped when a view claimed that point.
 */
export function useNativeDropTarget(panel: RefObject<HTMLElement | null>, onPaths: (records: PickedFile[]) => Promise<PhotoRecord[]>) {
  useEffect(() => {
    if (!hasNative() || !panel.current) return;
    return registerNativeDropHandler((records, place) => {
      void onPaths(records).then((photos) => place?.(photos));
    });
  }, [panel, onPaths]);
}

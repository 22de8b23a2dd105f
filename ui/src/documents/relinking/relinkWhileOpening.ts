// The relinking step of opening an album (a recent one or a project file), with the opening
// overlay's photo count.
import type { PhotoRecord } from '../albumTypes';
import type { OpeningProgress } from '../useAlbumDocument';
import { hasNative } from '../../shell/bridge';
import { autoRelink, flagMovedOriginals } from './autoRelink';
import { nativeRelinkIo, type RelinkIo } from './relinkIo';

export interface OpeningRelinkOptions {
  /** Albums from the session store: photos shown from their paths are checked to still be there. */
  checkPaths: boolean;
  setOpening: (progress: OpeningProgress | null) => void;
  io?: RelinkIo;
}

/** The photos to open with, in a new list; without the native half the same photos. */
export async function relinkWhileOpening(photos: PhotoRecord[], options: OpeningRelinkOptions): Promise<PhotoRecord[]> {
  if (!hasNative()) return photos;
  const io = options.io ?? nativeRelinkIo();
  if (options.checkPaths) await flagMovedOriginals(photos, io);
  return autoRelink(photos, io, (done, total) => options.setOpening({ done, total }));
}

// Pixel sizes of the originals, for the print resolution in a size change's report. Records do
// not keep them, so each is read once per session: the photo's own file, or its original on disk
// through the local-file address; a photo whose original cannot be read has no figure.
// Reading one decodes the whole original in the web view, so reads wait while an export runs.
import type { PhotoRecord } from '../albumTypes';
import type { PixelSize } from '../../layout/effectiveDpi';
import { hasNative, localFileUrl } from '../../shell/bridge';
import { backgroundWorkAllowed } from '../../shell/backgroundWork';

const known = new Map<string, Promise<PixelSize | null>>();
const WORKERS = 2;

async function sizeOfBlob(blob: Blob): Promise<PixelSize | null> {
  const bitmap = await createImageBitmap(blob, { imageOrientation: 'from-image' });
  try {
    return { width: bitmap.width, height: bitmap.height };
  } finally {
    bitmap.close();
  }
}

async function readSize(photo: PhotoRecord): Promise<PixelSize | null> {
  await backgroundWorkAllowed();
  try {
    if (photo.file) return await sizeOfBlob(photo.file);
    if (hasNative() && photo.path) {
      const response = await fetch(localFileUrl(photo.path));
      if (!response.ok) return null;
      return await sizeOfBlob(await response.blob());
    }
  } catch {
    // An unreadable original gives no figure; the report says nothing about it.
  }
  return null;
}

function sizeOf(photo: PhotoRecord): Promise<PixelSize | null> {
  const key = `${photo.id}\n${photo.path ?? ''}`;
  let pending = known.get(key);
  if (!pending) {
    pending = readSize(photo);
    known.set(key, pending);
  }
  return pending;
}

/** Pixel sizes of these photos by id, read two at a time. */
export async function originalPixelSizes(photos: readonly PhotoRecord[]): Promise<Map<string, PixelSize | null>> {
  const sizes = new Map<string, PixelSize | null>();
  let next = 0;
  const worker = async () => {
    while (next < photos.length) {
      const photo = photos[next++];
      sizes.set(photo.id, await sizeOf(photo));
    }
  };
  await Promise.all(Array.from({ length: WORKERS }, worker));
  return sizes;
}

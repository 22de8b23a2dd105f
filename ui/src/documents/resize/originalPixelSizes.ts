// Pixel sizes of the originals, for the print resolution in a size change's report. Records do
// not keep them, so each is read once per session: the photo's own file, or its original on disk
// through the local-file address; a photo whose original cannot be read has no figure. The
// decoding that finds a size runs in a worker where the web view allows; it still decodes the
// whole original, so reads wait while an export runs.
import type { PhotoRecord } from '../albumTypes';
import type { PixelSize } from '../../layout/effectiveDpi';
import { hasNative, localFileUrl } from '../../shell/bridge';
import { backgroundWorkAllowed } from '../../shell/backgroundWork';

const known = new Map<string, Promise<PixelSize | null>>();
const WORKERS = 2;

async function decodedSize(blob: Blob): Promise<PixelSize | null> {
  const bitmap = await createImageBitmap(blob, { imageOrientation: 'from-image' });
  try {
    return { width: bitmap.width, height: bitmap.height };
  } finally {
    bitmap.close();
  }
}

type WorkerAnswer = { id: number; size?: PixelSize | null; unsupported?: boolean };
const UNSUPPORTED = Symbol('decoded here');

// The decoding worker, made on first use; null once it failed or cannot decode, and then the
// sizes are read here as before.
let sizer: Worker | null | undefined;
let lastAsk = 0;
const waiting = new Map<number, (size: PixelSize | null | typeof UNSUPPORTED) => void>();

function giveUpWorker(): void {
  sizer?.terminate();
  sizer = null;
  for (const answer of waiting.values()) answer(UNSUPPORTED);
  waiting.clear();
}

function sizeWorker(): Worker | null {
  if (sizer !== undefined) return sizer;
  if (typeof Worker === 'undefined') return (sizer = null);
  try {
    const worker = new Worker(new URL('./pixelSizeWorker.ts', import.meta.url), { type: 'module', name: 'pixel sizes' });
    worker.onmessage = (event: MessageEvent<WorkerAnswer>) => {
      const { id, size, unsupported } = event.data;
      const answer = waiting.get(id);
      waiting.delete(id);
      if (unsupported) giveUpWorker();
      answer?.(unsupported ? UNSUPPORTED : (size ?? null));
    };
    worker.onerror = giveUpWorker;
    sizer = worker;
  } catch {
    sizer = null;
  }
  return sizer;
}

async function sizeOfBlob(blob: Blob): Promise<PixelSize | null> {
  const worker = sizeWorker();
  if (worker) {
    const id = ++lastAsk;
    const answer = await new Promise<PixelSize | null | typeof UNSUPPORTED>((resolve) => {
      waiting.set(id, resolve);
      worker.postMessage({ id, blob });
    });
    if (answer !== UNSUPPORTED) return answer;
  }
  return decodedSize(blob);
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

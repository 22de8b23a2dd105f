// Pixel sizes of the originals, for the print resolution of frames and of a size change's
// report. Records do not keep them, so each is read once per session. In the application the
// native half reads them from the files' headers, many per call, without decoding a pixel
// (`original_pixels`); what it cannot size there, and a photo's own file in the browser edition,
// is decoded here: in a worker where the web view allows, and never while an export runs, since
// it decodes the whole original. A photo whose original cannot be read has no figure.
import type { PhotoRecord } from '../albumTypes';
import type { PixelSize } from '../../layout/effectiveDpi';
import { hasNative, invoke, localFileUrl } from '../../shell/bridge';
import { backgroundWorkAllowed } from '../../shell/backgroundWork';

const known = new Map<string, Promise<PixelSize | null>>();
const WORKERS = 2;
/** The native command reads at most 256 paths per call; smaller calls answer sooner. */
const PATHS_PER_CALL = 128;

async function bitmapSize(blob: Blob): Promise<PixelSize | null> {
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
  return bitmapSize(blob);
}

async function decodedSize(photo: PhotoRecord): Promise<PixelSize | null> {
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

/** A native answer element as a size; anything malformed is no size. */
export function pixelsFromNative(value: unknown): PixelSize | null {
  if (typeof value !== 'object' || value === null) return null;
  const { width, height } = value as { width?: unknown; height?: unknown };
  const whole = (n: unknown): n is number => typeof n === 'number' && Number.isInteger(n) && n > 0;
  return whole(width) && whole(height) ? { width, height } : null;
}

const keyOf = (photo: PhotoRecord): string => `${photo.id}\n${photo.path ?? ''}`;

/** Asks the native half about originals on disk not asked about yet, a chunk per call. */
function askNative(photos: readonly PhotoRecord[]): void {
  const fresh = photos.filter((photo) => !photo.file && photo.path && !known.has(keyOf(photo)));
  for (let start = 0; start < fresh.length; start += PATHS_PER_CALL) {
    const chunk = fresh.slice(start, start + PATHS_PER_CALL);
    const answer = invoke<unknown[]>('original_pixels', { paths: chunk.map((photo) => photo.path!) }).then(
      (list) => (Array.isArray(list) ? list : []),
      () => [] as unknown[],
    );
    chunk.forEach((photo, index) => known.set(keyOf(photo), answer.then((list) => pixelsFromNative(list[index]) ?? decodedSize(photo))));
  }
}

function sizeOf(photo: PhotoRecord): Promise<PixelSize | null> {
  const key = keyOf(photo);
  let pending = known.get(key);
  if (!pending) {
    pending = decodedSize(photo);
    known.set(key, pending);
  }
  return pending;
}

/** Pixel sizes of these photos by id: from the native half where it can, else decoded two at a time. */
export async function originalPixelSizes(photos: readonly PhotoRecord[]): Promise<Map<string, PixelSize | null>> {
  if (hasNative()) askNative(photos);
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

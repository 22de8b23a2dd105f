// Finds padded squares among photos about to be arranged: square pictures on uniform bands,
// which the layout may also treat as squares. Each photo record and image source is probed
// once; later requests share the pending or finished answer.
import type { PhotoRecord } from '../documents/albumTypes';
import { isPaddedSquare, probeRasterSize } from '../layout/paddedSquare';

export const PROBE_TIMEOUT_MS = 8000;
export const PROBES_IN_FLIGHT = 4;

export type ProbedPhoto = PhotoRecord & { smartSquare: boolean };

/** Loads an image by address; rejects on error. */
export type ImageLoader = (src: string) => Promise<HTMLImageElement | ImageBitmap>;

export interface ProbeOptions {
  /** The address to probe: the ready display image, else the photo's url. */
  sourceOf: (photo: PhotoRecord) => string | null | undefined;
  loadImage?: ImageLoader;
  timeoutMs?: number;
}

const cache = new WeakMap<PhotoRecord, Map<string, Promise<ProbedPhoto>>>();

export function loadImageElement(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.crossOrigin = 'anonymous';
    img.decoding = 'async';
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error(`could not load ${src}`));
    img.src = src;
  });
}

function naturalSize(image: HTMLImageElement | ImageBitmap): { width: number; height: number } {
  return 'naturalWidth' in image
    ? { width: image.naturalWidth, height: image.naturalHeight }
    : { width: image.width, height: image.height };
}

function readSquareness(image: HTMLImageElement | ImageBitmap, width: number, height: number): boolean {
  try {
    const size = probeRasterSize(width, height);
    const canvas = new OffscreenCanvas(size.width, size.height);
    const ctx = canvas.getContext('2d', { willReadFrequently: true });
    if (!ctx) return false;
    ctx.drawImage(image, 0, 0, size.width, size.height);
    const pixels = ctx.getImageData(0, 0, size.width, size.height);
    canvas.width = 0;
    canvas.height = 0;
    return isPaddedSquare({ width: pixels.width, height: pixels.height, data: pixels.data });
  } catch {
    return false; // a tainted or failed surface gives no answer
  }
}

function withTimeout<T>(promise: Promise<T>, ms: number): Promise<T> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('probe timed out')), ms);
    promise.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (err) => {
        clearTimeout(timer);
        reject(err);
      },
    );
  });
}

async function probeOne(photo: PhotoRecord, src: string, options: ProbeOptions): Promise<ProbedPhoto> {
  const load = options.loadImage ?? loadImageElement;
  let image: HTMLImageElement | ImageBitmap;
  try {
    image = await withTimeout(load(src), options.timeoutMs ?? PROBE_TIMEOUT_MS);
  } catch {
    return { ...photo, smartSquare: false };
  }
  const { width, height } = naturalSize(image);
  const aspect = width / height;
  return {
    ...photo,
    aspectRatio: aspect && Number.isFinite(aspect) ? aspect : photo.aspectRatio,
    smartSquare: readSquareness(image, width, height),
  };
}

function probeCached(photo: PhotoRecord, options: ProbeOptions): Promise<ProbedPhoto> {
  const src = options.sourceOf(photo);
  if (!src) return Promise.resolve({ ...photo, smartSquare: false });
  let bySource = cache.get(photo);
  if (!bySource) cache.set(photo, (bySource = new Map()));
  let pending = bySource.get(src);
  if (!pending) bySource.set(src, (pending = probeOne(photo, src, options)));
  return pending;
}

/** Working copies with `aspectRatio` refreshed and `smartSquare` set, in input order. */
export async function probePhotos(photos: readonly PhotoRecord[], options: ProbeOptions): Promise<ProbedPhoto[]> {
  const results: ProbedPhoto[] = new Array(photos.length);
  let next = 0;
  const worker = async () => {
    while (next < photos.length) {
      const index = next++;
      results[index] = await probeCached(photos[index], options);
    }
  };
  await Promise.all(Array.from({ length: Math.min(PROBES_IN_FLIGHT, photos.length) }, worker));
  return results;
}

// The export run's services in the web view: native calls, photo decoding, canvas encoding,
// downloads. The run itself (exportRun.ts) holds no browser code.
import type { AlbumSettings, CoverSpread, InnerSpread, PhotoRecord, Spread } from '../documents/albumTypes';
import { isCoverSpread } from '../documents/albumTypes';
import { photosById, type PhotosById } from '../documents/photoTable';
import { hasNative, invoke } from '../shell/bridge';
import { notify } from '../shell/statusLine';
import { loadPresetFonts, prepareCoverFont } from '../styling/prepareCoverFont';
import { nativeJpegQuality, type ConflictAnswer, type ExportServices, type PdfSink, type PreparedPhotos } from './exportRun';
import { decodeSize, exportLongSide, spreadPhotoNeeds, type PhotoNeed } from './photoNeeds';
import { pagePlanOf, printPlanOf } from './printPlan';
import { canvasMeasure, releaseBitmap, renderSpread, type Bitmap, type DecodedImage } from './renderSpread';
import { registerPrintFont } from '../styling/printFonts';
import type { MeasureText } from './coverPlan';
import { beginPdfSave } from '../documents/container/fileSessions';

export interface ExportUi {
  /** True once the user asked the run to stop. */
  cancelRequested?(): boolean;
  progress(label: string, current: number, total: number): void;
  hideProgress(): void;
  askConflicts(message: string): Promise<ConflictAnswer>;
}

const yieldToUi = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** A decoded image no wider than `neededWidth` (never enlarged), upright as the file says. */
async function decodeAtNeed(blob: Blob, neededWidth: (iw: number, ih: number) => number): Promise<ImageBitmap> {
  const full = await createImageBitmap(blob, { imageOrientation: 'from-image' });
  const { w, h } = decodeSize(full.width, full.height, neededWidth(full.width, full.height));
  if (w === full.width) return full;
  try {
    return await createImageBitmap(full, { resizeWidth: w, resizeHeight: h, resizeQuality: 'high' });
  } finally {
    full.close();
  }
}

/**
 * The original, prepared for this export. With the native half a photo on disk is decoded by
 * the rendition engine at the long side the spread needs (reduced while decoding, upright, and
 * in every format it reads, TIFF included); otherwise the original file object, when the
 * record still holds one. Null when neither gives bytes: the saved preview stands in.
 */
async function originalOf(need: PhotoNeed, native: boolean): Promise<Blob | null> {
  const photo = need.photo;
  if (native && photo.path) {
    try {
      const bytes = (await invoke<ArrayBuffer>('export_rendition', {
        path: photo.path,
        longSide: exportLongSide(need, photo.aspectRatio),
      })) as ArrayBuffer;
      if (bytes.byteLength > 0) return new Blob([bytes]);
    } catch {
      // Unreadable original: the saved preview stands in.
    }
    return null;
  }
  return photo.file ?? null;
}

/**
 * The best image the album holds in place of a photo's original: its display image, else its
 * thumbnail, as file bytes for the native compositor; null when it holds neither.
 */
async function standInBytes(photo: PhotoRecord | null): Promise<Uint8Array | null> {
  if (!photo) return null;
  // An address that answers with an error (a path photo's address of its vanished original)
  // gives nothing: its error page is no picture.
  const fetched = async (url: string | undefined) => {
    if (!url) return null;
    const response = await fetch(url);
    return response.ok ? response.blob() : null;
  };
  const sources: (() => Promise<Blob | null>)[] = [
    async () => photo.displayBlob ?? null,
    () => fetched(photo.url),
    async () => photo.thumbBlob ?? null,
    () => fetched(photo.thumbUrl),
  ];
  for (const source of sources) {
    const blob = await source().catch(() => null);
    if (blob && blob.size > 0) return new Uint8Array(await blob.arrayBuffer());
  }
  return null;
}

async function preview(photo: PhotoRecord): Promise<Blob> {
  if (!photo.url) throw new Error('no preview');
  return (await fetch(photo.url)).blob();
}

/** Decodes one spread's photos with a small pool of workers, each at the size the spread needs. */
export async function preparePhotos(
  settings: Pick<AlbumSettings, 'size' | 'cornerRadius'>,
  spread: Spread,
  dpi: number,
  native: boolean,
  photos: PhotosById,
): Promise<PreparedPhotos> {
  const needs = [...spreadPhotoNeeds(settings, spread, dpi, photos).entries()];
  const images = new Map<string, DecodedImage>();
  const bitmaps: ImageBitmap[] = [];
  let fromPreviews = 0;
  let missing = 0;
  let next = 0;
  const worker = async () => {
    while (next < needs.length) {
      const [photoId, need] = needs[next++];
      let decoded: ImageBitmap | null = null;
      const original = await originalOf(need, native);
      if (original) decoded = await decodeAtNeed(original, need.widthFor).catch(() => null);
      if (!decoded) {
        decoded = await preview(need.photo)
          .then((blob) => decodeAtNeed(blob, need.widthFor))
          .catch(() => null);
        if (decoded && (native ? need.photo.path : need.photo.file)) fromPreviews++;
      }
      if (decoded) {
        bitmaps.push(decoded);
        images.set(photoId, { source: decoded, width: decoded.width, height: decoded.height });
      } else {
        missing++;
      }
      await yieldToUi();
    }
  };
  await Promise.all(Array.from({ length: native ? 3 : 4 }, worker));
  return {
    images,
    fromPreviews,
    missing,
    release: () => bitmaps.forEach((b) => b.close()),
  };
}

/** The bitmap's RGBA pixels, as the native print JPEG encoder takes them. */
function pixelsOf(bitmap: Bitmap): Uint8Array {
  const ctx = bitmap.getContext('2d') as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
  if (!ctx) throw new Error('The spread could not be encoded as JPEG');
  const pixels = ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
  return new Uint8Array(pixels.buffer, pixels.byteOffset, pixels.byteLength);
}

/** A JPEG with full chroma resolution from the native half (canvases halve it). */
async function encodeNativeJpeg(bitmap: Bitmap, quality: number, dpi: number): Promise<Uint8Array> {
  const bytes = await invoke<ArrayBuffer>('encode_print_jpeg', pixelsOf(bitmap), {
    headers: {
      'x-width': String(bitmap.width),
      'x-height': String(bitmap.height),
      'x-quality': String(nativeJpegQuality(quality)),
      'x-dpi': String(dpi),
    },
  });
  return new Uint8Array(bytes);
}

export async function encodeBitmap(bitmap: Bitmap, type: 'image/jpeg' | 'image/png', quality?: number): Promise<Uint8Array> {
  const blob =
    bitmap instanceof HTMLCanvasElement
      ? await new Promise<Blob | null>((resolve) => bitmap.toBlob(resolve, type, quality))
      : await bitmap.convertToBlob({ type, quality }).catch(() => null);
  if (!blob || blob.size === 0) {
    throw new Error(`The spread could not be encoded as ${type === 'image/png' ? 'PNG' : 'JPEG'}`);
  }
  return new Uint8Array(await blob.arrayBuffer());
}

export function downloadBytes(name: string, bytes: Uint8Array | Uint8Array[], type: string): void {
  const parts = Array.isArray(bytes) ? bytes : [bytes];
  const url = URL.createObjectURL(new Blob(parts as BlobPart[], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

/** The PDF goes through the native save dialog and file session, or becomes a download. */
async function openPdf(name: string, native: boolean): Promise<PdfSink | null> {
  if (native) {
    // A save session of its own: a project save under way meanwhile keeps its file.
    const session = await beginPdfSave({ call: (command, args, options) => invoke(command, args, options) }, name);
    if (!session) return null;
    return { session: session.id, write: session.write, finish: session.end, abort: session.abort };
  }
  const parts: Uint8Array[] = [];
  return {
    write: async (bytes) => void parts.push(bytes),
    finish: async () => downloadBytes(name, parts, 'application/pdf'),
    abort: async () => void parts.splice(0),
  };
}

let measureContext: OffscreenCanvasRenderingContext2D | null = null;

/** The page's text measurement, for title plans the native painter draws and the safe-area checks. */
export function titleMeasure(): MeasureText {
  measureContext ??= new OffscreenCanvas(1, 1).getContext('2d');
  if (!measureContext) throw new Error('This system cannot measure text for the cover title');
  return canvasMeasure(measureContext);
}

/** Services of a run over the album as it is now: its settings and its photos, looked up by id. */
export function browserExportServices(settings: AlbumSettings, photos: readonly PhotoRecord[], ui: ExportUi): ExportServices {
  const native = hasNative();
  const table = photosById(photos);
  return {
    native,
    invoke: (name, args, options) => invoke(name, args, options),
    async prepareFonts(covers) {
      await loadPresetFonts();
      for (const cover of covers) {
        await prepareCoverFont(cover as CoverSpread);
        // The native title painter shapes an uploaded face from its own copy; a refusal stops the
        // run rather than printing the title in another face.
        await registerPrintFont((cover as CoverSpread).customFont);
      }
    },
    preparePhotos: (spread, dpi) => preparePhotos(settings, spread, dpi, native, table),
    render: (spread, dpi, numbers, images) => renderSpread(settings, spread, dpi, numbers, images),
    encode: (bitmap, type, quality, dpi) =>
      native && type === 'image/jpeg' ? encodeNativeJpeg(bitmap, quality ?? 1, dpi) : encodeBitmap(bitmap, type, quality),
    printPlan: (spread, dpi, numbers, window) =>
      window === 'spread' || isCoverSpread(spread)
        ? printPlanOf(settings, spread, dpi, numbers, table, titleMeasure())
        : pagePlanOf(settings, spread as InnerSpread, window, dpi, numbers, table),
    standIn: (photoId) => standInBytes(table.get(photoId) ?? null),
    cancelRequested: () => ui.cancelRequested?.() ?? false,
    release: releaseBitmap,
    progress: ui.progress,
    hideProgress: ui.hideProgress,
    askConflicts: ui.askConflicts,
    openPdf: (name) => openPdf(name, native),
    download: (name, bytes, type) => downloadBytes(name, bytes, type),
    notify: (message, type) => void notify(message, type),
    log: (message, detail) => console.error(message, detail),
    yieldToUi,
  };
}

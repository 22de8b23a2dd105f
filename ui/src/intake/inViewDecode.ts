// Decoding and re-encoding inside the web view: the last import tier, and the fall-back of the
// display image loader. Surfaces are shrunk and bitmaps closed right after use, so importing
// hundreds of photos here does not keep their pixels alive.
import { encodesAsPng } from './mediaTypes';

export const THUMB_MAX = 400;
export const DISPLAY_MAX = 1400;
export const THUMB_JPEG_QUALITY = 0.82;
export const DISPLAY_JPEG_QUALITY = 0.9;

export interface Encoding {
  type: 'image/png' | 'image/jpeg';
  quality?: number;
}

/** PNG for lossless sources (png, webp, gif, svg), JPEG at 0.9 otherwise. */
export function outputEncoding(mediaType: string): Encoding {
  return encodesAsPng(mediaType) ? { type: 'image/png' } : { type: 'image/jpeg', quality: DISPLAY_JPEG_QUALITY };
}

/** Size at most `max` on the long side, never enlarged, halves rounded upwards, at least 1. */
export function scaledSize(width: number, height: number, max: number): { width: number; height: number } {
  const s = Math.min(1, max / Math.max(width, height));
  return { width: Math.max(1, Math.round(width * s)), height: Math.max(1, Math.round(height * s)) };
}

export function aspectOf(width: number, height: number): number {
  const ratio = width / height;
  return ratio === 0 || !Number.isFinite(ratio) ? 1 : ratio;
}

/** Draws the bitmap at most `max` on its long side onto a fresh surface and encodes it. */
export async function encodeScaled(bitmap: ImageBitmap, max: number, encoding: Encoding): Promise<Blob> {
  const { width, height } = scaledSize(bitmap.width, bitmap.height, max);
  const canvas = new OffscreenCanvas(width, height);
  try {
    const ctx = canvas.getContext('2d');
    if (!ctx) throw new Error('no 2d drawing surface');
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(bitmap, 0, 0, width, height);
    return await canvas.convertToBlob(encoding);
  } finally {
    canvas.width = 0;
    canvas.height = 0;
  }
}

export interface InViewRenditions {
  aspectRatio: number;
  thumbnail: Blob | null;
  display: Blob | null;
}

/** Thumbnail and display image of an image file; on any failure neither, with ratio 1. */
export async function renditionsInView(file: Blob): Promise<InViewRenditions> {
  const encoding = outputEncoding(file.type);
  let bitmap: ImageBitmap | undefined;
  try {
    bitmap = await createImageBitmap(file);
    const aspectRatio = aspectOf(bitmap.width, bitmap.height);
    const thumbEncoding: Encoding =
      encoding.type === 'image/jpeg' ? { type: 'image/jpeg', quality: THUMB_JPEG_QUALITY } : encoding;
    const thumbnail = await encodeScaled(bitmap, THUMB_MAX, thumbEncoding);
    const display = await encodeScaled(bitmap, DISPLAY_MAX, encoding);
    return { aspectRatio, thumbnail, display };
  } catch {
    return { aspectRatio: 1, thumbnail: null, display: null };
  } finally {
    bitmap?.close();
  }
}

/** An in-memory address of the image at most `max` on its long side, or null on failure. */
export async function downscaleInView(bytes: Blob, max = DISPLAY_MAX): Promise<string | null> {
  let bitmap: ImageBitmap | undefined;
  try {
    bitmap = await createImageBitmap(bytes);
    const blob = await encodeScaled(bitmap, max, outputEncoding(bytes.type));
    return URL.createObjectURL(blob);
  } catch {
    return null;
  } finally {
    bitmap?.close();
  }
}

// The three images of a proof spread: the left and right halves as JPEG at 0.9 (through the
// native encoder, which keeps full colour resolution) and the thumbnail as WebP at 0.82
// (libwebp on the native side: the web view's canvas gives PNG when asked for WebP).
import { invoke } from '../../shell/bridge';
import type { Bitmap } from '../renderSpread';
import type { ProofImages } from './proofRun';

export const PROOF_THUMB_MAX_WIDTH = 1200;

/** Widths of the halves and the thumbnail's size for a W × H spread. */
export function proofImageSizes(width: number, height: number) {
  const left = Math.floor(width / 2);
  const thumbWidth = Math.min(PROOF_THUMB_MAX_WIDTH, width);
  return {
    left,
    right: width - left,
    thumb: { width: thumbWidth, height: Math.max(1, Math.round((height * thumbWidth) / width)) },
  };
}

function pixelsOf(source: Bitmap, x: number, width: number, outWidth: number, outHeight: number): Uint8Array {
  const canvas = new OffscreenCanvas(outWidth, outHeight);
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('no canvas');
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(source, x, 0, width, source.height, 0, 0, outWidth, outHeight);
  const data = ctx.getImageData(0, 0, outWidth, outHeight).data;
  // The working canvas goes as soon as its pixels are copied out.
  canvas.width = 0;
  canvas.height = 0;
  return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
}

async function jpeg(pixels: Uint8Array, width: number, height: number): Promise<Uint8Array> {
  const bytes = await invoke<ArrayBuffer>('encode_print_jpeg', pixels, {
    headers: { 'x-width': String(width), 'x-height': String(height), 'x-quality': '90', 'x-dpi': '100' },
  });
  return new Uint8Array(bytes);
}

async function webp(pixels: Uint8Array, width: number, height: number): Promise<Uint8Array> {
  const bytes = new Uint8Array(
    await invoke<ArrayBuffer>('encode_proof_thumbnail', pixels, { headers: { 'x-width': String(width), 'x-height': String(height) } }),
  );
  const tag = (at: number) => String.fromCharCode(...bytes.subarray(at, at + 4));
  if (tag(0) !== 'RIFF' || tag(8) !== 'WEBP') throw new Error('not WebP');
  return bytes;
}

export async function makeProofImages(bitmap: Bitmap): Promise<ProofImages> {
  const { width, height } = bitmap;
  const sizes = proofImageSizes(width, height);
  const leftPixels = pixelsOf(bitmap, 0, sizes.left, sizes.left, height);
  const rightPixels = pixelsOf(bitmap, sizes.left, sizes.right, sizes.right, height);
  const thumbPixels = pixelsOf(bitmap, 0, width, sizes.thumb.width, sizes.thumb.height);
  const [left, right, thumb] = await Promise.all([
    jpeg(leftPixels, sizes.left, height),
    jpeg(rightPixels, sizes.right, height),
    webp(thumbPixels, sizes.thumb.width, sizes.thumb.height),
  ]);
  return { left, right, thumb };
}

// The work of one display-image load: the native rendition of a path photo when possible,
// else the photo's own bytes scaled in the web view.
import type { PhotoRecord } from '../documents/albumTypes';
import { hasNative, invoke } from '../shell/bridge';
import { DISPLAY_MAX, THUMB_MAX, encodeScaled, outputEncoding } from './inViewDecode';
import { readRenditionBundle } from './renditionBundle';

async function nativeDisplay(path: string, max: number): Promise<string | null> {
  const bundle = readRenditionBundle(
    await invoke<ArrayBuffer>('import_renditions', { path, thumbMax: THUMB_MAX, displayMax: max }),
  );
  if (!bundle.display) return null;
  return URL.createObjectURL(new Blob([bundle.display as Uint8Array<ArrayBuffer>], { type: bundle.mediaType }));
}

async function scaleInView(bytes: Blob, photo: PhotoRecord, max: number): Promise<string | null> {
  const fallback = photo.url ?? null;
  let bitmap: ImageBitmap | undefined;
  try {
    bitmap = await createImageBitmap(bytes);
    if (Math.max(bitmap.width, bitmap.height) <= max) return fallback;
    const blob = await encodeScaled(bitmap, max, outputEncoding(bytes.type));
    return blob.size > 0 ? URL.createObjectURL(blob) : fallback;
  } catch {
    return fallback;
  } finally {
    bitmap?.close();
  }
}

/** An address to show for the photo at most `max` on its long side, or null. */
export async function loadDisplayImage(photo: PhotoRecord, max = DISPLAY_MAX): Promise<string | null> {
  if (photo.displayReady && photo.url) return photo.url;
  if (hasNative() && photo.path) {
    try {
      return await nativeDisplay(photo.path, max);
    } catch (err) {
      console.warn('Native display rendition failed, using stored preview', photo.path, err);
    }
  }
  let bytes: Blob | null | undefined = photo.file;
  if (!bytes) {
    if (!photo.url) return photo.thumbUrl ?? null;
    try {
      const response = await fetch(photo.url);
      if (!response.ok) throw new Error(`status ${response.status}`);
      bytes = await response.blob();
    } catch {
      return photo.url ?? photo.thumbUrl ?? null;
    }
  }
  return scaleInView(bytes, photo, max);
}

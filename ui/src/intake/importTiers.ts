// Turning photo files into photo records by the fastest tier that works: native renditions
// by path, native renditions from bytes, then decoding inside the web view.
import type { PhotoRecord } from '../documents/albumTypes';
import { newPhotoId } from '../documents/identifiers';
import { hasNative, invoke, localFileUrl } from '../shell/bridge';
import { DISPLAY_MAX, THUMB_MAX, downscaleInView, renditionsInView } from './inViewDecode';
import { mimeForImport } from './mediaTypes';
import { asPathRecord, recordFromBundle, type PhotoFile } from './photoRecords';

export async function importPhotoPath(path: string, name: string, size: number | undefined): Promise<PhotoRecord> {
  const bundle = await invoke<ArrayBuffer>('import_renditions', { path, thumbMax: THUMB_MAX, displayMax: 0 });
  return asPathRecord(recordFromBundle(bundle, name, size, path), path);
}

/**
 * Tells the native half which photos `importPhotoPath` is about to ask for, in order, so that it
 * makes them ahead while the interface is busy with earlier ones. Answers at once; a failure
 * only costs that head start.
 */
export function announcePhotoPaths(paths: readonly string[]): void {
  if (!hasNative() || paths.length === 0) return;
  invoke('prepare_renditions', { paths, thumbMax: THUMB_MAX, displayMax: 0 }).catch((err) =>
    console.warn('Could not announce photos to read ahead', err),
  );
}

/** The last tier: never fails; at worst the record shows the original file with ratio 1. */
export async function decodeInView(file: PhotoFile, name: string, size: number | undefined): Promise<PhotoRecord> {
  const made = await renditionsInView(file);
  const thumbUrl = made.thumbnail ? URL.createObjectURL(made.thumbnail) : null;
  let displayUrl = made.display ? URL.createObjectURL(made.display) : null;
  if (!displayUrl) displayUrl = await downscaleInView(file, DISPLAY_MAX);
  const url = displayUrl ?? thumbUrl ?? URL.createObjectURL(file);
  const path = file.path ?? null;
  return {
    id: newPhotoId(),
    name,
    size,
    aspectRatio: made.aspectRatio,
    path,
    file: hasNative() && path ? null : file,
    url,
    thumbUrl: thumbUrl ?? url,
    thumbBlob: made.thumbnail,
    displayBlob: made.display,
    displayReady: true,
  };
}

export async function importPhotoFile(
  file: PhotoFile,
  name: string = file.name ?? 'photo',
  size: number | undefined = file.size,
): Promise<PhotoRecord> {
  if (hasNative() && file.path) {
    try {
      return await importPhotoPath(file.path, name, size);
    } catch (err) {
      console.warn('Path import failed, trying bytes tier', file.path, err);
    }
  }
  if (hasNative()) {
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const bundle = await invoke<ArrayBuffer>('import_renditions_from_bytes', bytes, {
        headers: { 'x-thumb-max': String(THUMB_MAX), 'x-display-max': String(DISPLAY_MAX) },
      });
      return recordFromBundle(bundle, name, size, file.path ?? null);
    } catch (err) {
      console.warn('Bytes import failed, falling back to webview decode', name, err);
    }
  }
  return decodeInView(file, name, size);
}

/** A file object for bytes read from disk, remembering their path. */
export function fileWithPath(bytes: BlobPart, name: string, type: string, path: string | null): PhotoFile {
  const file = new File([bytes], name, { type }) as PhotoFile;
  file.path = path;
  return file;
}

/** An original's bytes: through the file scheme, else read by the native half. */
export async function readOriginalBytes(path: string, name: string): Promise<{ bytes: ArrayBuffer; type: string }> {
  try {
    const response = await fetch(localFileUrl(path), { cache: 'no-store' });
    if (response.ok) {
      const type = response.headers.get('Content-Type') ?? '';
      return { bytes: await response.arrayBuffer(), type: type.split(';')[0] };
    }
  } catch {
    // fall through to the native read
  }
  const bytes = await invoke<ArrayBuffer>('read_file_bytes', { path });
  return { bytes, type: mimeForImport(name || path) };
}

// Photo records made by each import tier from what the tier produced.
import type { PhotoRecord } from '../documents/albumTypes';
import { newPhotoId } from '../documents/identifiers';
import { localFileUrl } from '../shell/bridge';
import { bundleAspectRatio, readRenditionBundle } from './renditionBundle';

/** A file handle that may know where it lives on disk (drops and fallbacks attach it). */
export type PhotoFile = Blob & { name?: string; path?: string | null };

/** Local-file address of an original, with "?v=" so a changed file is fetched again. */
export function versionedFileUrl(path: string, now: number = Date.now()): string {
  return `${localFileUrl(path)}?v=${now}`;
}

/** The record of a rendition bundle (path and bytes tiers). */
export function recordFromBundle(
  buffer: ArrayBuffer,
  name: string,
  size: number | undefined,
  path: string | null,
): PhotoRecord {
  const bundle = readRenditionBundle(buffer);
  const thumbBlob = new Blob([bundle.thumbnail as Uint8Array<ArrayBuffer>], { type: bundle.mediaType });
  const displayBlob = bundle.display
    ? new Blob([bundle.display as Uint8Array<ArrayBuffer>], { type: bundle.mediaType })
    : null;
  const thumbUrl = URL.createObjectURL(thumbBlob);
  return {
    id: newPhotoId(),
    name,
    size: size ? size : bundle.sourceLength,
    aspectRatio: bundleAspectRatio(bundle),
    path,
    file: null,
    url: displayBlob ? URL.createObjectURL(displayBlob) : thumbUrl,
    thumbUrl,
    thumbBlob,
    displayBlob,
    displayReady: displayBlob !== null,
    imagePixels: bundle.width > 0 && bundle.height > 0 ? { width: bundle.width, height: bundle.height } : null,
  };
}

/** Path photos show the original through the file scheme until a display image is made. */
export function asPathRecord(record: PhotoRecord, path: string): PhotoRecord {
  if (record.displayBlob && record.url?.startsWith('blob:')) URL.revokeObjectURL(record.url);
  return { ...record, url: versionedFileUrl(path), displayBlob: null, displayReady: false };
}

/** Duplicate key of an import: name and byte size. */
export function duplicateKey(photo: { name: string; size?: number | null }): string {
  return `${photo.name}:${photo.size ?? 0}`;
}

// Rebuilding a photo from its original on disk, after an edit elsewhere. A file that does not
// decode (half written, or no picture any more) leaves the photo as it was.
import type { PhotoRecord } from '../../documents/albumTypes';
import { invoke } from '../../shell/bridge';
import { decodeInView, fileWithPath, importPhotoPath } from '../importTiers';
import { mimeForName } from '../mediaTypes';

export interface RebuildSources {
  /** The native path tier. */
  importPath: (path: string, name: string) => Promise<PhotoRecord>;
  /** The last tier: the file's bytes decoded in the web view; rejects when they do not decode. */
  decodeBytes: (path: string, name: string) => Promise<PhotoRecord>;
}

async function decodeBytesInView(path: string, name: string): Promise<PhotoRecord> {
  const bytes = await invoke<ArrayBuffer>('read_file_bytes', { path });
  const record = await decodeInView(fileWithPath(bytes, name, mimeForName(name), path), name, bytes.byteLength);
  // That tier shows undecodable bytes as they are; a reload wants a picture or nothing.
  if (!record.thumbBlob) {
    for (const url of new Set([record.url, record.thumbUrl])) if (url?.startsWith('blob:')) URL.revokeObjectURL(url);
    throw new Error(`${name} does not decode as an image`);
  }
  return record;
}

export const nativeRebuildSources: RebuildSources = {
  importPath: (path, name) => importPhotoPath(path, name, 0),
  decodeBytes: decodeBytesInView,
};

/** The photo's new record under its old id. */
export async function rebuiltRecord(photo: PhotoRecord, sources: RebuildSources): Promise<PhotoRecord> {
  const path = photo.path!;
  let fresh: PhotoRecord;
  try {
    fresh = await sources.importPath(path, photo.name);
  } catch (error) {
    console.warn('Path import failed, trying bytes tier', path, error);
    fresh = await sources.decodeBytes(path, photo.name);
  }
  return { ...fresh, id: photo.id };
}

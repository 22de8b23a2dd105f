// Packing: the header and manifest as the one piece that opens a project file.
import type { AlbumDocument } from '../albumTypes';
import { buildManifest, type Manifest, type OriginalInfo } from './manifest';
import { encodeHeader, HEADER_LENGTH } from './projectFormat';

/** Header and manifest as one buffer. */
export function packManifest(manifest: Manifest): Uint8Array<ArrayBuffer> {
  const json = new TextEncoder().encode(JSON.stringify(manifest));
  const packed = new Uint8Array(HEADER_LENGTH + json.length);
  packed.set(encodeHeader(json.length), 0);
  packed.set(json, HEADER_LENGTH);
  return packed;
}

/**
 * The header and manifest of a document. `originals` names, by photo id, the originals the
 * file will carry (their sizes, and their types when held); a light file takes none.
 */
export function packProject(
  document: AlbumDocument,
  light: boolean,
  originals: ReadonlyMap<string, OriginalInfo>,
  savedAt: number = Date.now(),
): Uint8Array<ArrayBuffer> {
  return packManifest(buildManifest(document, light, originals, savedAt));
}

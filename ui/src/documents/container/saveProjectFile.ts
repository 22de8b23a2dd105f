// Saving a project file piece by piece: the header and manifest, then per photo its original
// (portable files only) and its thumbnail. Originals are read one at a time, just before they
// are written, so a large album never sits in memory at once; the manifest has already
// promised each original's length, so an original that changed meanwhile ends the save.
import type { AlbumDocument, AlbumSettings, PhotoRecord } from '../albumTypes';
import type { OriginalInfo } from './manifest';
import { packProject } from './packProject';
import { PROJECT_EXTENSION } from './projectFormat';
import type { ProjectFileIo } from './projectFileIo';

export type SaveOutcome = {
  /** The chosen file's name without extension (the given name in a browser). */
  name: string;
  /** Originals a portable file could not carry. */
  missing: number;
};

type FileVersion = { path: string; size: number; modified_ms: number };

/** The name the album proposes for its file: its name, else one from its size. */
export function givenFileName(settings: Pick<AlbumSettings, 'name' | 'size'>): string {
  if (settings.name) return settings.name;
  return settings.size ? `album_${settings.size}` : 'album';
}

/** Only letters, digits, "-" and "_" survive; every other run becomes one "_". */
export function fileBaseName(given: string): string {
  return (given || 'album').replace(/[^A-Za-z0-9_-]+/g, '_');
}

/** Photos whose originals live only inside the album: a light file cannot bring them back. */
export function photosOnlyInAlbum(photos: readonly PhotoRecord[]): PhotoRecord[] {
  return photos.filter((photo) => !photo.path && photo.file);
}

type Planned = { photo: PhotoRecord; original: OriginalInfo | null };

/** Which originals a portable file will carry and how long each is. */
async function planOriginals(photos: readonly PhotoRecord[], io: ProjectFileIo): Promise<Planned[]> {
  const onDisk = io.native ? photos.filter((photo) => !photo.file && photo.path).map((photo) => photo.path as string) : [];
  const sizes = new Map<string, number>();
  if (onDisk.length > 0) {
    const versions = await io.call<FileVersion[]>('file_versions', { paths: onDisk });
    for (const version of versions ?? []) sizes.set(version.path, version.size);
  }
  return photos.map((photo) => {
    if (photo.file) return { photo, original: photo.file };
    const size = photo.path ? sizes.get(photo.path) : undefined;
    return { photo, original: size && size > 0 ? { size } : null };
  });
}

async function originalBytes(photo: PhotoRecord, io: ProjectFileIo): Promise<Uint8Array<ArrayBuffer>> {
  if (photo.file) return new Uint8Array(await photo.file.arrayBuffer());
  try {
    return new Uint8Array(await io.call<ArrayBuffer>('read_file_bytes', { path: photo.path }));
  } catch (error) {
    throw new Error(`The original of ${photo.name} could not be read: ${error instanceof Error ? error.message : String(error)}`);
  }
}

async function writePieces(plan: readonly Planned[], head: Uint8Array<ArrayBuffer>, io: ProjectFileIo): Promise<void> {
  await io.call('write_chunk', head);
  for (const { photo, original } of plan) {
    if (original) {
      let bytes: Uint8Array<ArrayBuffer> | null = await originalBytes(photo, io);
      if (bytes.length !== original.size) {
        throw new Error(`The original of ${photo.name} changed while saving`);
      }
      await io.call('write_chunk', bytes);
      bytes = null; // released before the next original is read
    }
    if (photo.thumbBlob && photo.thumbBlob.size > 0) {
      await io.call('write_chunk', new Uint8Array(await photo.thumbBlob.arrayBuffer()));
    }
  }
}

function missingCount(plan: readonly Planned[], light: boolean): number {
  return light ? 0 : plan.filter((entry) => !entry.original).length;
}

/**
 * Saves the document as a light or portable project file. Answers the saved name and how many
 * originals a portable file lacks, or null when the user cancelled. With the native half a
 * failed save is aborted, so the file chosen keeps its previous content.
 */
export async function saveProjectFile(
  document: AlbumDocument,
  light: boolean,
  io: ProjectFileIo,
  now: () => number = Date.now,
): Promise<SaveOutcome | null> {
  const given = givenFileName(document.settings);
  const fileName = fileBaseName(given) + PROJECT_EXTENSION;

  if (!io.native) {
    const plan: Planned[] = document.photos.map((photo) => ({ photo, original: light ? null : (photo.file ?? null) }));
    const head = packProject(document, light, originalsById(plan), now());
    const parts: BlobPart[] = [head];
    for (const { photo, original } of plan) {
      if (original && photo.file) parts.push(photo.file);
      if (photo.thumbBlob && photo.thumbBlob.size > 0) parts.push(photo.thumbBlob);
    }
    io.download(new Blob(parts, { type: 'application/octet-stream' }), fileName);
    return { name: given, missing: missingCount(plan, light) };
  }

  const chosen = await io.call<string | null>('begin_save', { defaultName: fileName });
  if (!chosen) return null;
  try {
    const plan: Planned[] = light ? document.photos.map((photo) => ({ photo, original: null })) : await planOriginals(document.photos, io);
    const head = packProject(document, light, originalsById(plan), now());
    await writePieces(plan, head, io);
    await io.call('end_save', {});
    return { name: chosen, missing: missingCount(plan, light) };
  } catch (error) {
    await io.call('end_save', { abort: true }).catch(() => undefined);
    throw error;
  }
}

function originalsById(plan: readonly Planned[]): Map<string, OriginalInfo> {
  const originals = new Map<string, OriginalInfo>();
  for (const { photo, original } of plan) if (original) originals.set(photo.id, original);
  return originals;
}

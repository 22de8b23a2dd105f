// Saving a project file piece by piece: the header and manifest, then per photo its original
// (portable files only) and its thumbnail. An original on disk is copied into the file by the
// native half, never passing through the page; one kept inside the album is written from
// here, one at a time. The manifest has already promised each original's length, so an
// original that changed meanwhile ends the save.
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

function changedWhileSaving(photo: PhotoRecord): Error {
  return new Error(`The original of ${photo.name} changed while saving`);
}

/** Appends the photo's original: from the album's own copy, else from its file on disk. */
async function writeOriginal(photo: PhotoRecord, original: OriginalInfo, io: ProjectFileIo): Promise<void> {
  if (photo.file) {
    const bytes = new Uint8Array(await photo.file.arrayBuffer());
    if (bytes.length !== original.size) throw changedWhileSaving(photo);
    await io.call('write_chunk', bytes);
    return;
  }
  let copied: boolean;
  try {
    copied = await io.call<boolean>('write_file_chunk', { path: photo.path, size: original.size });
  } catch (error) {
    throw new Error(`The original of ${photo.name} could not be saved: ${error instanceof Error ? error.message : String(error)}`);
  }
  if (!copied) throw changedWhileSaving(photo);
}

async function writePieces(plan: readonly Planned[], head: Uint8Array<ArrayBuffer>, io: ProjectFileIo): Promise<void> {
  await io.call('write_chunk', head);
  for (const { photo, original } of plan) {
    if (original) await writeOriginal(photo, original, io);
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

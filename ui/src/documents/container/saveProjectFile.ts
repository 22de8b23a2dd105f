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
import { beginProjectSave, type SaveSession } from './fileSessions';
import { isCarriedPath } from './carriedOriginals';

export type SaveOutcome = {
  /** The chosen file's name without extension (the given name in a browser). */
  name: string;
  /** Originals a portable file could not carry. */
  missing: number;
};

type FileVersion = { path: string; size: number; modified_ms: number };

/** Bytes written so far of the whole file. */
export type SaveProgress = { written: number; total: number };

export interface SaveControls {
  /** Called once the file's length is known and after each piece. */
  onProgress?: (progress: SaveProgress) => void;
  /** Ends the save between two pieces; the chosen file keeps its previous content. */
  signal?: AbortSignal;
}

/** A save the user cancelled: nothing of the chosen file changed. */
export class SaveCancelled extends Error {
  constructor() {
    super('The save was cancelled');
    this.name = 'SaveCancelled';
  }
}

/** The name the album proposes for its file: its name, else one from its size. */
export function givenFileName(settings: Pick<AlbumSettings, 'name' | 'size'>): string {
  if (settings.name) return settings.name;
  return settings.size ? `album_${settings.size}` : 'album';
}

/** Only letters, digits, "-" and "_" survive; every other run becomes one "_". */
export function fileBaseName(given: string): string {
  return (given || 'album').replace(/[^A-Za-z0-9_-]+/g, '_');
}

/**
 * Photos whose originals live only inside the album (in memory, or as the application's own copy
 * of an original carried by an opened file): a light file cannot bring them back.
 */
export function photosOnlyInAlbum(photos: readonly PhotoRecord[]): PhotoRecord[] {
  return photos.filter((photo) => (!photo.path && photo.file) || isCarriedPath(photo.path));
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
async function writeOriginal(photo: PhotoRecord, original: OriginalInfo, session: SaveSession): Promise<void> {
  if (photo.file) {
    const bytes = new Uint8Array(await photo.file.arrayBuffer());
    if (bytes.length !== original.size) throw changedWhileSaving(photo);
    await session.write(bytes);
    return;
  }
  let copied: boolean;
  try {
    copied = await session.writeFile(photo.path as string, original.size);
  } catch (error) {
    throw new Error(`The original of ${photo.name} could not be saved: ${error instanceof Error ? error.message : String(error)}`);
  }
  if (!copied) throw changedWhileSaving(photo);
}

const thumbLength = (photo: PhotoRecord) => photo.thumbBlob?.size ?? 0;

/** The whole file's length: the header and manifest, then every section. */
function fileLength(plan: readonly Planned[], head: Uint8Array): number {
  return plan.reduce((sum, { photo, original }) => sum + (original?.size ?? 0) + thumbLength(photo), head.length);
}

async function writePieces(plan: readonly Planned[], head: Uint8Array<ArrayBuffer>, session: SaveSession, controls: SaveControls): Promise<void> {
  const total = fileLength(plan, head);
  let written = 0;
  const step = (length: number) => {
    written += length;
    controls.onProgress?.({ written, total });
    if (controls.signal?.aborted) throw new SaveCancelled();
  };
  controls.onProgress?.({ written, total });
  await session.write(head);
  step(head.length);
  for (const { photo, original } of plan) {
    if (original) {
      await writeOriginal(photo, original, session);
      step(original.size);
    }
    if (thumbLength(photo) > 0) {
      await session.write(new Uint8Array(await photo.thumbBlob!.arrayBuffer()));
      step(thumbLength(photo));
    }
  }
}

function missingCount(plan: readonly Planned[], light: boolean): number {
  return light ? 0 : plan.filter((entry) => !entry.original).length;
}

/**
 * Saves the document as a light or portable project file. Answers the saved name and how many
 * originals a portable file lacks, or null when the user cancelled the dialog. With the native
 * half a failed or cancelled save (`SaveCancelled`) is aborted, so the file chosen keeps its
 * previous content.
 */
export async function saveProjectFile(
  document: AlbumDocument,
  light: boolean,
  io: ProjectFileIo,
  now: () => number = Date.now,
  controls: SaveControls = {},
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

  const begun = await beginProjectSave(io, fileName);
  if (!begun) return null;
  const { session, name } = begun;
  try {
    if (controls.signal?.aborted) throw new SaveCancelled();
    const plan: Planned[] = light ? document.photos.map((photo) => ({ photo, original: null })) : await planOriginals(document.photos, io);
    const head = packProject(document, light, originalsById(plan), now());
    await writePieces(plan, head, session, controls);
    await session.end();
    return { name, missing: missingCount(plan, light) };
  } catch (error) {
    await session.abort();
    throw error;
  }
}

function originalsById(plan: readonly Planned[]): Map<string, OriginalInfo> {
  const originals = new Map<string, OriginalInfo>();
  for (const { photo, original } of plan) if (original) originals.set(photo.id, original);
  return originals;
}

// Opening a project file: through the native read session, or a chosen file in a browser.
import type { PhotoRecord } from '../albumTypes';
import { readProject, type ProjectReader, type ReadDocument } from './readProject';
import { blobReader } from './readers';
import type { ProjectFileIo } from './projectFileIo';

type FileVersion = { path: string; size: number; modified_ms: number };

/** Reads the native session's file: a request for nothing is answered here, the rest by `read_chunk`. */
function sessionReader(io: ProjectFileIo, size: number): ProjectReader {
  return {
    size,
    async read(length) {
      if (length === 0) return new Uint8Array(0);
      return new Uint8Array(await io.call<ArrayBuffer>('read_chunk', { len: length }));
    },
  };
}

/**
 * An original that came inside the file keeps its recorded path only when that file is on this
 * computer with the same size; otherwise the path is dropped, so the session store keeps the
 * bytes instead of relying on a file that is not there. Records change in place, since the
 * spreads hold them.
 */
export async function keepPathsThatHold(photos: readonly PhotoRecord[], io: ProjectFileIo): Promise<void> {
  const carried = photos.filter((photo) => photo.file && photo.path);
  if (carried.length === 0) return;
  let versions: FileVersion[] = [];
  try {
    versions = (await io.call<FileVersion[]>('file_versions', { paths: carried.map((photo) => photo.path) })) ?? [];
  } catch (error) {
    console.warn('Could not check the originals of an opened file', error);
  }
  const sizes = new Map(versions.map((version) => [version.path, version.size]));
  for (const photo of carried) {
    if (sizes.get(photo.path as string) !== photo.file!.size) photo.path = null;
  }
}

/**
 * Where the file comes from: the user's choice in the open dialog, or a file handed to the
 * application from outside (its command line, the file manager, a second launch).
 */
export type OpenSource = 'dialog' | 'handed-over';

/** A handed-over file that could not be opened at all; the message names it and says why. */
export class OpenRefused extends Error {}

async function beginNativeOpen(io: ProjectFileIo, source: OpenSource): Promise<number | null> {
  if (source === 'dialog') return io.call<number | null>('begin_open', {});
  try {
    return await io.call<number | null>('begin_open_pending', {});
  } catch (error) {
    throw new OpenRefused(error instanceof Error ? error.message : String(error));
  }
}

/**
 * Lets the user choose a project file (or takes the one handed over) and reads it. Null when
 * the choice was cancelled or nothing was handed over; `onReading` is called once a file has
 * been chosen and reading begins.
 */
export async function openProjectFile(
  io: ProjectFileIo,
  onReading: () => void = () => {},
  source: OpenSource = 'dialog',
): Promise<ReadDocument | null> {
  if (!io.native) {
    // Only the native half is ever handed files.
    if (source === 'handed-over') return null;
    const file = await io.chooseFile();
    if (!file) return null;
    onReading();
    return readProject(blobReader(file));
  }
  const size = await beginNativeOpen(io, source);
  if (size === null || size === undefined) return null;
  onReading();
  let document: ReadDocument;
  try {
    document = await readProject(sessionReader(io, size));
  } finally {
    await io.call('end_open', {}).catch(() => undefined);
  }
  await keepPathsThatHold(document.photos, io);
  return document;
}

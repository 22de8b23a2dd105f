// Opening a project file: through the native read session, or a chosen file in a browser. With
// the native half, carried originals go to disk as they are read (see carriedOriginals).
import { readProject, type ProjectReader, type ReadDocument } from './readProject';
import { readSessionOf, type ReadSession } from './fileSessions';
import { originalsOnDisk } from './carriedOriginals';
import { blobReader } from './readers';
import type { ProjectFileIo } from './projectFileIo';

/** Reads the native session's file: a request for nothing is answered here, the rest by `read_chunk`. */
function sessionReader(io: ProjectFileIo, { id, size }: ReadSession): ProjectReader {
  return {
    size,
    async read(length) {
      if (length === 0) return new Uint8Array(0);
      return new Uint8Array(await io.call<ArrayBuffer>('read_chunk', { session: id, len: length }));
    },
  };
}

/**
 * Where the file comes from: the user's choice in the open dialog, or a file handed to the
 * application from outside (its command line, the file manager, a second launch).
 */
export type OpenSource = 'dialog' | 'handed-over';

/** A handed-over file that could not be opened at all; the message names it and says why. */
export class OpenRefused extends Error {}

async function beginNativeOpen(io: ProjectFileIo, source: OpenSource): Promise<unknown> {
  if (source === 'dialog') return io.call('begin_open', {});
  try {
    return await io.call('begin_open_pending', {});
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
  const session = readSessionOf(await beginNativeOpen(io, source));
  if (!session) return null;
  onReading();
  let read = false;
  try {
    const document = await readProject(sessionReader(io, session), originalsOnDisk(io, session.id));
    read = true;
    return document;
  } finally {
    // A file that could not be read takes the originals it had copied out with it.
    await io.call('end_open', read ? { session: session.id } : { session: session.id, discard: true }).catch(() => undefined);
  }
}

// Stored image bytes, one file per object key under objects/ in the data folder.
// Keys are made by the service (uuid segments and a fixed suffix), never taken from a request.
import { createReadStream, type ReadStream } from 'node:fs';
import { readdir, rm, rmdir } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { commitFile, makeFolder, temporaryPathFor } from './files.ts';

const KEY_SHAPE = /^[0-9a-f-]+\/[0-9a-f-]+\/[0-9a-f-]+-(left|right|thumb)\.(jpg|webp)$/;

export function isObjectKey(key: string): boolean {
  return KEY_SHAPE.test(key);
}

// What the records say should exist: album uuid → revision uuid → object keys.
export type KnownObjects = Map<string, Map<string, Set<string>>>;

export class ObjectStore {
  private readonly root: string;

  constructor(dataDir: string) {
    this.root = join(dataDir, 'objects');
  }

  private pathOf(key: string): string {
    if (!isObjectKey(key)) throw new Error(`Not an object key: ${key}`);
    return join(this.root, ...key.split('/'));
  }

  // A fresh temporary file beside the key's place (the same file system, so the rename is atomic).
  async temporaryFor(key: string): Promise<string> {
    const path = this.pathOf(key);
    await makeFolder(dirname(path));
    return temporaryPathFor(path);
  }

  // Puts a finished temporary file in the key's place, replacing earlier bytes at once.
  async place(temporary: string, key: string): Promise<void> {
    await commitFile(temporary, this.pathOf(key));
  }

  read(key: string): ReadStream {
    return createReadStream(this.pathOf(key));
  }

  async removeRevision(albumUuid: string, revisionUuid: string): Promise<void> {
    await rm(join(this.root, albumUuid, revisionUuid), { recursive: true, force: true });
    await rmdir(join(this.root, albumUuid)).catch(() => undefined); // only once the album has no revision left
  }

  async removeKey(key: string): Promise<void> {
    await rm(this.pathOf(key), { force: true });
  }

  // Removes every file the records do not name: revisions dropped or images replaced by a process
  // that stopped before its clean-up, and unfinished uploads. Returns the paths removed.
  async removeUnknown(known: KnownObjects): Promise<string[]> {
    const removed: string[] = [];
    for (const album of await entries(this.root)) {
      const revisions = known.get(album);
      for (const revision of await entries(join(this.root, album))) {
        const keys = revisions?.get(revision);
        const folder = join(this.root, album, revision);
        if (!keys) {
          await rm(folder, { recursive: true, force: true });
          removed.push(folder);
          continue;
        }
        for (const file of await entries(folder)) {
          if (keys.has(`${album}/${revision}/${file}`)) continue;
          await rm(join(folder, file), { recursive: true, force: true });
          removed.push(join(folder, file));
        }
      }
      if (!revisions) {
        await rm(join(this.root, album), { recursive: true, force: true });
        removed.push(join(this.root, album));
      }
    }
    return removed;
  }
}

async function entries(folder: string): Promise<string[]> {
  try {
    return await readdir(folder);
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === 'ENOENT' || (error as NodeJS.ErrnoException).code === 'ENOTDIR') return [];
    throw error;
  }
}

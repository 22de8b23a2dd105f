// Stored image bytes, one file per object key under objects/ in the data folder.
// Keys are made by the service (uuid segments and a fixed suffix), never taken from a request.
import { readFile, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { writeFileAtomic } from './files.ts';

const KEY_SHAPE = /^[0-9a-f-]+\/[0-9a-f-]+\/[0-9a-f-]+-(left|right|thumb)\.(jpg|webp)$/;

export function isObjectKey(key: string): boolean {
  return KEY_SHAPE.test(key);
}

export class ObjectStore {
  private readonly root: string;

  constructor(dataDir: string) {
    this.root = join(dataDir, 'objects');
  }

  private pathOf(key: string): string {
    if (!isObjectKey(key)) throw new Error(`Not an object key: ${key}`);
    return join(this.root, ...key.split('/'));
  }

  async put(key: string, bytes: Uint8Array): Promise<void> {
    await writeFileAtomic(this.pathOf(key), bytes, 0o644);
  }

  async get(key: string): Promise<Buffer> {
    return readFile(this.pathOf(key));
  }

  async removeRevision(albumUuid: string, revisionUuid: string): Promise<void> {
    await rm(join(this.root, albumUuid, revisionUuid), { recursive: true, force: true });
  }

  async removeKey(key: string): Promise<void> {
    await rm(this.pathOf(key), { force: true });
  }
}

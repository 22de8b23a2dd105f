// Small helpers for files the service owns in its data folder. Everything it writes is private to
// the service's user: files 0600, folders 0700.
import { mkdir, open, readFile, rename, rm } from 'node:fs/promises';
import { dirname } from 'node:path';
import { randomBytes } from 'node:crypto';

export const FILE_MODE = 0o600;
export const FOLDER_MODE = 0o700;

export async function makeFolder(path: string): Promise<void> {
  await mkdir(path, { recursive: true, mode: FOLDER_MODE });
}

export function temporaryPathFor(path: string): string {
  return `${path}.${randomBytes(6).toString('hex')}.tmp`;
}

// Makes a rename in this folder survive a power cut, not only a crash of the process.
export async function syncFolder(path: string): Promise<void> {
  const handle = await open(path, 'r');
  try {
    await handle.sync();
  } finally {
    await handle.close();
  }
}

// Moves a finished temporary file into place: the file's bytes reach the disk before the name does.
export async function commitFile(temporary: string, path: string): Promise<void> {
  await rename(temporary, path);
  await syncFolder(dirname(path));
}

// Writes through a temporary file, fsync and a rename, so neither a crash nor a power cut ever
// leaves half a file: a reader sees the old bytes or the new ones.
export async function writeFileAtomic(path: string, data: string | Uint8Array, beforeRename?: () => void): Promise<void> {
  await makeFolder(dirname(path));
  const temporary = temporaryPathFor(path);
  try {
    const handle = await open(temporary, 'w', FILE_MODE);
    try {
      await handle.writeFile(data);
      await handle.sync();
    } finally {
      await handle.close();
    }
    beforeRename?.();
    await commitFile(temporary, path);
  } catch (error) {
    await rm(temporary, { force: true });
    throw error;
  }
}

export async function readJsonFile<T>(path: string, fallback: T): Promise<T> {
  let text: string;
  try {
    text = await readFile(path, 'utf8');
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === 'ENOENT') return fallback;
    throw error;
  }
  return JSON.parse(text) as T;
}
